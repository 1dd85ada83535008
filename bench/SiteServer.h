#pragma once

#include "support/platform/TestHttpServer.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The benchmark's sites: N submission scripts on the tests' local server, GET and POST, two in
// three of them accepting; or spread over several loopback hosts, each a server of its own.

class TempDataDir;
class LoopbackHost;

using Clock = std::chrono::steady_clock;

inline constexpr char kSought[] = "successfully updated";
inline constexpr int kDelaySeconds = 1;

struct Site {
    std::string path; // "/site7/addpad.php"
    bool post = false;
    bool accepts = false;
    int host = 0; // the server it is on (0 with one server)
    bool spins = false; // its answer page runs a script that never ends
};

// `hosts` servers: site i is on server i % hosts.
std::vector<Site> MakeSites(int count, int hosts = 1);

// The three values as a site receives them from the settings that RunFiles writes.
std::string Fields();

// The sites on the tests' local server (which, like a web server, sends without waiting for
// the browser's delayed acknowledgement, and closes each connection after its answer), plus the
// moment of the first request that reached any of them since Mark(). With more than one host, the
// sites are on that many servers bound to 127.0.0.2, 127.0.0.3 and so on, which answer the same
// way. Every answer comes `latencyMs` after its request, as a real site's script takes its time.
class SiteServer {
public:
    explicit SiteServer(const std::vector<Site>& sites, int hosts = 1, int latencyMs = 0);
    ~SiteServer();

    int Hosts() const { return static_cast<int>(std::max<size_t>(1, m_hosts.size())); }
    std::string Address(const Site& site) const;
    int Port(const Site& site) const;
    // A pass's data folder: the settings (this delay) and categories of RunFiles, and servers.dat
    // naming every site with its method and the sought text.
    void WriteDataFolder(
        const TempDataDir& dir, const std::vector<Site>& sites, bool viewHtml, int delaySeconds = kDelaySeconds) const;
    std::string Url(const Site& site, const std::string& query = {}) const;
    void Mark() { m_mark = Clock::now(); }
    std::optional<Clock::time_point> FirstRequest() const;
    // Requests that reached a site with the other method (the server answers any method).
    int WrongMethods() const;

private:
    std::vector<TestHttpServer::Request> Requests() const;

    TestHttpServer m_server;
    std::vector<std::unique_ptr<LoopbackHost>> m_hosts; // empty with one host
    std::map<QByteArray, QByteArray> m_methods; // site path -> its method
    Clock::time_point m_mark; // FirstRequest looks at requests from here on
};

inline double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The value below which `share` of the values lie (0.5: the median).
inline double Quantile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = share * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

inline double Median(std::vector<double> values)
{
    return Quantile(std::move(values), 0.5);
}
