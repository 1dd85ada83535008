#pragma once

#include "support/platform/TestHttpServer.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The benchmark's sites: N submission scripts on the tests' local server, GET and POST, two in
// three of them accepting.

class TempDataDir;

using Clock = std::chrono::steady_clock;

inline constexpr char kSought[] = "successfully updated";
inline constexpr int kDelaySeconds = 1;

struct Site {
    std::string path; // "/site7/addpad.php"
    bool post = false;
    bool accepts = false;
};

std::vector<Site> MakeSites(int count);

// The three values as a site receives them from the settings that RunFiles writes.
std::string Fields();

// The sites on the tests' local server (which, like a web server, sends without waiting for
// the browser's delayed acknowledgement, and closes each connection after its answer), plus the
// moment of the first request that reached any of them since Mark().
class SiteServer {
public:
    explicit SiteServer(const std::vector<Site>& sites);

    int Port() const { return m_server.Port(); }
    // A pass's data folder: the settings (delay 1) and categories of RunFiles, and servers.dat
    // naming every site with its method and the sought text.
    void WriteDataFolder(const TempDataDir& dir, const std::vector<Site>& sites, bool viewHtml) const;
    std::string Url(const std::string& path) const { return m_server.Url(path).toStdString(); }
    void Mark() { m_mark = m_server.Requests().size(); }
    std::optional<Clock::time_point> FirstRequest() const;
    // Requests that reached a site with the other method (the server answers any method).
    int WrongMethods() const;

private:
    TestHttpServer m_server;
    std::map<QByteArray, QByteArray> m_methods; // site path -> its method
    size_t m_mark = 0;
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
