/*
 * Serves the benchmark's submission pages on loopback and keeps a record of what arrives. The
 * constructor registers each site's page either on the single test server or, with more than one
 * host, on a LoopbackHost that has its own port and listening thread. Whether m_hosts is empty
 * decides which of the two Address, Port, Url and Requests use. FirstRequest and WrongMethods keep
 * no running totals: they work from the recorded requests when asked.
 */
#include "SiteServer.h"

#include "support/platform/RunFiles.h"
#include "support/platform/TempDataDir.h"
#include "support/storage/ServerLines.h"

#include <QStringList>

#include <httplib.h>

#include <mutex>
#include <thread>

// One loopback address's server: the pages of its sites, every answer after the latency and with
// the connection closed after it, as the tests' server does.
class LoopbackHost {
public:
    LoopbackHost(const std::string& address, int latencyMs)
        : m_address(address)
        , m_latency(latencyMs)
    {
        m_server.set_tcp_nodelay(true);
        m_server.set_keep_alive_max_count(1);
        const auto handler
            = [this](const httplib::Request& request, httplib::Response& response) { Answer(request, response); };
        // Both methods share one handler for every path, so a request sent with the wrong method
        // is still answered and recorded, and WrongMethods can count it.
        m_server.Get(".*", handler);
        m_server.Post(".*", handler);
        // Binding here rather than in the thread makes Port() valid as soon as the constructor
        // returns. A failed bind gives no positive port, and then no thread starts.
        m_port = m_server.bind_to_any_port(m_address);
        if (m_port > 0)
            m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~LoopbackHost()
    {
        // Stopping ends the listening call, so the join can return. The join has to come before
        // the members go, as the thread uses m_server and its handler reads m_pages.
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    const std::string& Address() const { return m_address; }
    int Port() const { return m_port; }
    void SetPage(const std::string& path, const std::string& html) { m_pages[path] = html; }
    std::vector<TestHttpServer::Request> Requests() const
    {
        std::scoped_lock guard(m_mutex);
        return m_requests;
    }

private:
    void Answer(const httplib::Request& request, httplib::Response& response)
    {
        TestHttpServer::Request seen;
        seen.method = QByteArray::fromStdString(request.method);
        seen.path = QByteArray::fromStdString(request.path);
        seen.target = QByteArray::fromStdString(request.target);
        seen.body = QByteArray::fromStdString(request.body);
        // Taken before the latency sleep, so this is the arrival time and not the time of the
        // answer.
        seen.received = Clock::now();
        {
            // The lock covers only the append; held through the sleep below, it would make
            // simultaneous requests wait for one another.
            std::scoped_lock guard(m_mutex);
            m_requests.push_back(seen);
        }
        const auto page = m_pages.find(request.path);
        // An unknown path gets its 404 at once, without the latency, though it is already
        // recorded.
        if (page == m_pages.end()) {
            response.status = 404;
            response.set_content("<html><body>Not found</body></html>", "text/html");
            return;
        }
        std::this_thread::sleep_for(m_latency);
        response.set_content(page->second, "text/html");
    }

    std::string m_address;
    std::chrono::milliseconds m_latency;
    httplib::Server m_server;
    std::map<std::string, std::string> m_pages; // set before the first request
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<TestHttpServer::Request> m_requests;
};

namespace {

std::string Page(const Site& site)
{
    if (site.spins)
        return "<!DOCTYPE html><html><body><p>Working</p><script>for (;;) {}</script></body></html>";
    const bool accepts = site.accepts;
    // The accepting sentence contains kSought, the text WriteDataFolder puts in servers.dat, so
    // the two must change together.
    return std::string("<!DOCTYPE html><html><head><title>PAD submission</title>"
                       "<style>body{font-family:sans-serif;margin:2em}h1{color:#246}</style></head><body>"
                       "<h1>PAD submission</h1>")
        + (accepts ? "<p>Your PAD file was successfully updated in our database.</p>"
                   : "<p>Sorry, your PAD file could not be processed.</p>")
        + "<p>Thank you for using our submission service.</p></body></html>";
}

} // namespace

std::vector<Site> MakeSites(int count, int hosts)
{
    std::vector<Site> sites;
    // Site 5, for example, is POST (5 % 2 is 1), refuses (5 % 3 is 2) and with two hosts sits on
    // host 1. The max keeps a host count of 0 from dividing by zero.
    for (int i = 0; i < count; ++i)
        sites.push_back(
            { "/site" + std::to_string(i) + "/addpad.php", i % 2 == 1, i % 3 != 2, i % std::max(1, hosts) });
    return sites;
}

std::string Fields()
{
    return "padurl=http://me.example/pad.xml&padcat=Games&email=me@me.example";
}

SiteServer::SiteServer(const std::vector<Site>& sites, int hosts, int latencyMs)
{
    for (int i = 0; hosts > 1 && i < hosts; ++i)
        m_hosts.push_back(std::make_unique<LoopbackHost>("127.0.0." + std::to_string(i + 2), latencyMs));
    // A site's host indexes m_hosts, and at() throws if it is out of range, so the sites must be
    // made for no more hosts than given here.
    for (const Site& site : sites) {
        if (m_hosts.empty())
            m_server.SetHandler(site.path, { 200, "text/html", Page(site), {}, latencyMs });
        else
            m_hosts.at(site.host)->SetPage(site.path, Page(site));
        // Keyed by path alone, whatever the host, so paths must differ across all hosts, as
        // MakeSites' numbering ensures.
        m_methods[QByteArray::fromStdString(site.path)] = site.post ? "POST" : "GET";
    }
}

SiteServer::~SiteServer() = default;

std::string SiteServer::Address(const Site& site) const
{
    return m_hosts.empty() ? std::string("127.0.0.1") : m_hosts.at(site.host)->Address();
}

int SiteServer::Port(const Site& site) const
{
    return m_hosts.empty() ? m_server.Port() : m_hosts.at(site.host)->Port();
}

std::string SiteServer::Url(const Site& site, const std::string& query) const
{
    const std::string pathAndQuery = query.empty() ? site.path : site.path + "?" + query;
    if (m_hosts.empty())
        return m_server.Url(pathAndQuery).toStdString();
    return "http://" + Address(site) + ":" + std::to_string(Port(site)) + pathAndQuery;
}

std::vector<TestHttpServer::Request> SiteServer::Requests() const
{
    if (m_hosts.empty())
        return m_server.Requests();
    // Joined host by host, so the result is not in order of arrival.
    std::vector<TestHttpServer::Request> requests;
    for (const auto& host : m_hosts) {
        const std::vector<TestHttpServer::Request> some = host->Requests();
        requests.insert(requests.end(), some.begin(), some.end());
    }
    return requests;
}

void SiteServer::WriteDataFolder(
    const TempDataDir& dir, const std::vector<Site>& sites, bool viewHtml, int delaySeconds) const
{
    RunFiles files;
    files.delay = delaySeconds;
    files.viewHtml = viewHtml;
    files.Write(dir);
    QStringList entries;
    for (const Site& site : sites)
        entries << QString::fromStdString(
            Url(site) + (site.post ? "|POST" : "|GET") + "|padurl|padcat|email|" + kSought);
    dir.Write(QStringLiteral("servers.dat"), ServerLines(entries));
}

std::optional<Clock::time_point> SiteServer::FirstRequest() const
{
    std::optional<Clock::time_point> first;
    for (const TestHttpServer::Request& request : Requests()) {
        // Looks for the minimum instead of the first match because of that order. Paths that
        // belong to no site are skipped; with arrivals 90, 130 and 120 and the mark at 100, the
        // result is 120.
        if (request.received >= m_mark && m_methods.contains(request.path) && (!first || request.received < *first))
            first = request.received;
    }
    return first;
}

int SiteServer::WrongMethods() const
{
    int wrong = 0;
    for (const TestHttpServer::Request& request : Requests()) {
        const auto it = m_methods.find(request.path);
        // Adds 1 for a known site whose method differs. Mark() has no effect here: requests from
        // before it count too.
        wrong += it != m_methods.end() && it->second != request.method;
    }
    return wrong;
}
