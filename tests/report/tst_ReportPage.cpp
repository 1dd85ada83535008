#include "report/ReportPage.h"

#include <QtTest>

namespace {

CReportPage::CSite Site(const QString& url, ESiteOutcome outcome, const QString& detail = QString())
{
    CReportPage::CSite site;
    site.result.scriptUrl = url;
    site.result.outcome = outcome;
    site.result.detail = detail;
    return site;
}

// The part of the page from "Since the last pass" to the table of sites; empty when it has none.
QString SinceSection(const QString& html)
{
    const qsizetype from = html.indexOf(QStringLiteral("<h2>Since the last pass</h2>"));
    return from < 0 ? QString() : html.mid(from, html.indexOf(QStringLiteral("<h2>Sites</h2>")) - from);
}

} // namespace

// report.html's section "Since the last pass": what changed from the pass before, by site.
class tst_ReportPage : public QObject {
    Q_OBJECT

private slots:
    void sinceTheLastPass_data()
    {
        QTest::addColumn<QStringList>("before"); // url=outcome of the pass before
        QTest::addColumn<QList<int>>("now"); // ESiteOutcome of sites a, b, c, d
        QTest::addColumn<QStringList>("expected"); // what the section lists, in order
        QTest::newRow("nothing changed") << QStringList { "a=accepted", "b=rejected", "c=no-answer" }
                                         << QList<int> { int(ESiteOutcome::accepted), int(ESiteOutcome::rejected),
                                                int(ESiteOutcome::timedOut) }
                                         << QStringList { "<p>No change</p>" };
        QTest::newRow("worse, better and skipped, each in database order")
            << QStringList { "a=accepted", "b=http-error", "c=skipped", "d=no-page" }
            << QList<int> { int(ESiteOutcome::timedOut), int(ESiteOutcome::accepted), int(ESiteOutcome::rejected),
                   int(ESiteOutcome::skipped) }
            << QStringList { "<h3>Accepted before, failed now (2)</h3>", "http://a/", "http://c/",
                   "<h3>Failed before, accepted now (1)</h3>", "http://b/", "<h3>Skipped (1)</h3>", "http://d/" };
        QTest::newRow("a site new to this pass, or stopped, is no change")
            << QStringList { "a=accepted" } << QList<int> { int(ESiteOutcome::stopped), int(ESiteOutcome::rejected) }
            << QStringList { "No change" };
    }
    void sinceTheLastPass()
    {
        QFETCH(QStringList, before);
        QFETCH(QList<int>, now);
        QFETCH(QStringList, expected);
        CPassInfo pass;
        pass.lastPass.emplace();
        for (const QString& entry : before)
            pass.lastPass->insert(QStringLiteral("http://%1/").arg(entry.section(u'=', 0, 0)), entry.section(u'=', 1));
        std::vector<CReportPage::CSite> sites;
        for (qsizetype i = 0; i < now.size(); ++i)
            sites.push_back(Site(QStringLiteral("http://%1/").arg(QChar(char16_t(u'a' + i))), ESiteOutcome(now[i])));
        const QString section = SinceSection(CReportPage::Html(pass, sites));
        QVERIFY(!section.isEmpty());
        qsizetype at = 0;
        for (const QString& part : expected) {
            const qsizetype found = section.indexOf(part, at);
            QVERIFY2(found >= 0, qPrintable(part + QStringLiteral(" in ") + section));
            at = found + part.size();
        }
        if (!expected.contains(QStringLiteral("http://a/")))
            QVERIFY2(!section.contains(QStringLiteral("http://a/")), qPrintable(section));
    }

    // Without a pass before (or a history to ask) the page is as it always was; a hostile URL is
    // escaped in the section as everywhere.
    void noPassBeforeAndEscaping()
    {
        CPassInfo pass;
        const std::vector<CReportPage::CSite> sites { Site(QStringLiteral("http://x/<b>\"&"), ESiteOutcome::skipped,
            QStringLiteral("already accepted <2.1> on 2026-12-01")) };
        QVERIFY(SinceSection(CReportPage::Html(pass, sites)).isEmpty());
        pass.lastPass.emplace();
        const QString section = SinceSection(CReportPage::Html(pass, sites));
        QVERIFY(section.contains(QStringLiteral("http://x/&lt;b&gt;&quot;&amp;")));
        QVERIFY(section.contains(QStringLiteral("already accepted &lt;2.1&gt; on 2026-12-01")));
        QVERIFY(!section.contains(QStringLiteral("<b>")));
    }
};

QTEST_GUILESS_MAIN(tst_ReportPage)
#include "tst_ReportPage.moc"
