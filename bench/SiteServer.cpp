#include "SiteServer.h"

#include "support/platform/RunFiles.h"
#include "support/platform/TempDataDir.h"
#include "support/storage/ServerLines.h"

#include <QStringList>

namespace {

std::string Page(bool accepts)
{
    return std::string("<!DOCTYPE html><html><head><title>PAD submission</title>"
                       "<style>body{font-family:sans-serif;margin:2em}h1{color:#246}</style></head><body>"
                       "<h1>PAD submission</h1>")
        + (accepts ? "<p>Your PAD file was successfully updated in our database.</p>"
                   : "<p>Sorry, your PAD file could not be processed.</p>")
        + "<p>Thank you for using our submission service.</p></body></html>";
}

} // namespace

std::vector<Site> MakeSites(int count)
{
    std::vector<Site> sites;
    for (int i = 0; i < count; ++i)
        sites.push_back({ "/site" + std::to_string(i) + "/addpad.php", i % 2 == 1, i % 3 != 2 });
    return sites;
}

std::string Fields()
{
    return "padurl=http://me.example/pad.xml&padcat=Games&email=me@me.example";
}

SiteServer::SiteServer(const std::vector<Site>& sites)
{
    for (const Site& site : sites) {
        m_server.SetPage(site.path, Page(site.accepts));
        m_methods[QByteArray::fromStdString(site.path)] = site.post ? "POST" : "GET";
    }
}

void SiteServer::WriteDataFolder(const TempDataDir& dir, const std::vector<Site>& sites, bool viewHtml) const
{
    RunFiles files;
    files.delay = kDelaySeconds;
    files.viewHtml = viewHtml;
    files.Write(dir);
    QStringList entries;
    for (const Site& site : sites)
        entries << QString::fromStdString(
            Url(site.path) + (site.post ? "|POST" : "|GET") + "|padurl|padcat|email|" + kSought);
    dir.Write(QStringLiteral("servers.dat"), ServerLines(entries));
}

std::optional<Clock::time_point> SiteServer::FirstRequest() const
{
    std::optional<Clock::time_point> first;
    const std::vector<TestHttpServer::Request> requests = m_server.Requests();
    for (size_t i = m_mark; i < requests.size(); ++i) {
        if (m_methods.contains(requests[i].path) && (!first || requests[i].received < *first))
            first = requests[i].received;
    }
    return first;
}

int SiteServer::WrongMethods() const
{
    int wrong = 0;
    for (const TestHttpServer::Request& request : m_server.Requests()) {
        const auto it = m_methods.find(request.path);
        wrong += it != m_methods.end() && it->second != request.method;
    }
    return wrong;
}
