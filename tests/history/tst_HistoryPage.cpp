/*
 * Renders made-up histories to HTML and checks what a reader of the page would get: escaped text,
 * no way to load or run anything, the table of sites and the chart of accepted sites per pass.
 * Each test fills plain pass and site values, calls CHistoryPage::Html() with a fixed time of
 * writing, and reads the result back as XML into a tree, so a page that is not well-formed fails
 * at once. Small search helpers then pick elements out of that tree; they return pointers into it,
 * so the tree must outlive them and stay unchanged. Expected times are local ones and depend on
 * the time zone set before the first test.
 */
#include "history/HistoryPage.h"

#include <QTimeZone>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <utility>

namespace {

// An element of the page, read as XML; `text` holds the text of its descendants too.
struct CNode {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    // Held by value, so adding a child may move its earlier siblings. A pointer to a node is good
    // only once its parent has stopped growing.
    std::vector<CNode> children;

    // Gives an empty text for a missing attribute, so callers cannot tell it from one that is
    // present but empty.
    QString Attribute(const char* attribute) const { return attributes.value(QLatin1String(attribute)).toString(); }
};

// The page as a tree under an unnamed root; `error` says why it is not well-formed.
CNode Parse(const QString& html, QString* error)
{
    CNode root;
    // The path from the root to the element being read. The pointers hold because only the
    // innermost node gains children: a push may move its closed children, which are no longer on
    // the path, but none of the nodes on it.
    std::vector<CNode*> open { &root };
    QXmlStreamReader reader(html);
    // atEnd() also turns true after a parse error, so a broken page ends the loop too.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            open.back()->children.push_back(CNode { reader.name().toString(), reader.attributes(), {}, {} });
            open.push_back(&open.back()->children.back());
            break;
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Adding to every open node gives a parent the text of its descendants in reading
            // order. The reader may deliver one text in several pieces, hence the appending.
            for (CNode* node : open)
                node->text += reader.text();
            break;
        default:
            break;
        }
    }
    // The error is written only on failure, and the tree then holds just what was read before it.
    // Callers check the error before they look at the tree.
    if (reader.hasError())
        *error = QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
    return root;
}

void Find(const CNode& node, const QString& name, std::vector<const CNode*>* found)
{
    // Depth first, so matches come in document order. The node itself is not considered, and a
    // match inside another match is found as well.
    for (const CNode& child : node.children) {
        if (child.name == name)
            found->push_back(&child);
        Find(child, name, found);
    }
}

std::vector<const CNode*> All(const CNode& node, const char* name)
{
    std::vector<const CNode*> found;
    Find(node, QLatin1String(name), &found);
    return found;
}

// Every node of the tree, the root first.
void Walk(const CNode& node, std::vector<const CNode*>* nodes)
{
    nodes->push_back(&node);
    for (const CNode& child : node.children)
        Walk(child, nodes);
}

// The rows of the sites table: the rows with a script URL cell.
std::vector<const CNode*> SiteRows(const CNode& root)
{
    std::vector<const CNode*> rows;
    // The heading row has no such first cell and is left out, so the result can be compared with
    // the number of sites.
    for (const CNode* row : All(root, "tr")) {
        if (!row->children.empty() && row->children.front().Attribute("class") == QLatin1String("url"))
            rows.push_back(row);
    }
    return rows;
}

// The classes of the outcome cells of a site row, left to right; each must be titled with its class.
QStringList Cells(const CNode& row)
{
    QStringList classes;
    const std::vector<const CNode*> cells = All(row, "td");
    // A row must be script URL, outcomes and health. Any other shape gives a marker that equals no
    // expected list, so the failed comparison shows the reason.
    if (cells.size() != 3 || cells[1]->Attribute("class") != QLatin1String("cells"))
        return { QStringLiteral("<no outcomes cell>") };
    for (const CNode& span : cells[1]->children) {
        const QString word = span.Attribute("class");
        // A wrong span leaves a marker in its place instead of being dropped, so the cells after
        // it keep their positions.
        classes << (span.name == QLatin1String("span") && span.Attribute("title") == word
                ? word
                : QStringLiteral("<bad cell>"));
    }
    return classes;
}

QString ParagraphStarting(const CNode& root, const char* start)
{
    for (const CNode* p : All(root, "p")) {
        if (p->text.startsWith(QLatin1String(start)))
            return p->text;
    }
    // An empty text means that there is no such paragraph, which chart() uses to test for absence.
    return {};
}

// The year is fixed at 2026, so the expected texts do not depend on the day the tests run.
QDateTime Utc(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), QTimeZone::utc());
}

CHistoryPage::Site Site(const QString& url, const QStringList& outcomes, const QString& health, bool setAside = false)
{
    CHistoryPage::Site site;
    site.scriptUrl = url;
    site.outcomes = outcomes;
    site.health = health;
    site.setAside = setAside;
    return site;
}

} // namespace

class tst_HistoryPage : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this once, before the other test functions.
    void initTestCase()
    {
        // Central European time without the zone database: +01:00 in December. The history's times
        // are UTC; the page shows local time.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        // Makes the C library read TZ again after the change. Without the zone, 09:15 UTC would
        // not be expected as 10:15 in the tests below.
        tzset();
    }

    // A page opened from the disk may load and run nothing, whatever the users' files hold.
    void selfContainedAndEscaped()
    {
        const QString hostile = QStringLiteral("https://evil.example/s.php?a=<script>alert(\"x\")</script>&b='1'");
        // An outcome goes into the class and title attributes of its cell. Unescaped, its first
        // quote would close the attribute and the rest would become an event handler.
        const QString hostileWord = QStringLiteral("x\" onmouseover=\"alert(1)");
        const std::vector<CHistoryPage::Pass> passes { { Utc(12, 1, 9, 0), 1, 2 }, { Utc(12, 2, 9, 0), 2, 2 } };
        const std::vector<CHistoryPage::Site> sites {
            Site(hostile, { QStringLiteral("accepted"), hostileWord }, QStringLiteral("<b>&amp;</b>")),
            Site(QStringLiteral("http://plain.example/add.php"), { QStringLiteral("rejected") },
                QStringLiteral("answers, never accepted")),
        };
        const QString page = CHistoryPage::Html(passes, sites, Utc(12, 17, 9, 15));

        QVERIFY(!page.contains(QLatin1String("<script"), Qt::CaseInsensitive));
        // The double quotes are escaped and the single quotes stay as they are.
        QVERIFY(page.contains(QLatin1String("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&amp;b='1'")));
        // The only addresses are the two script URLs, as text.
        QCOMPARE(page.count(QStringLiteral("://")), 2);
        // A style sheet can load things too, and the element checks below do not look inside its
        // text.
        QVERIFY(!page.contains(QLatin1String("url("), Qt::CaseInsensitive));
        QVERIFY(!page.contains(QLatin1String("@import"), Qt::CaseInsensitive));

        QString error;
        const CNode root = Parse(page, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        std::vector<const CNode*> nodes;
        Walk(root, &nodes);
        // The searches above see only text; this goes through each element and attribute as the
        // parser understood them, so it would also catch an attribute that broke out of a value.
        for (const CNode* node : nodes) {
            static const QStringList loaders { "script", "link", "img", "image", "iframe", "object", "embed", "use",
                "foreignObject", "audio", "video", "source", "form", "a", "base" };
            QVERIFY2(!loaders.contains(node->name, Qt::CaseInsensitive), qPrintable(node->name));
            for (const QXmlStreamAttribute& attribute : node->attributes) {
                const QString name = attribute.qualifiedName().toString().toLower();
                // The ending catches prefixed names such as xlink:href, and the beginning catches
                // srcset and srcdoc besides src. Names were put in lower case first, as HTML
                // ignores case.
                QVERIFY2(!name.startsWith(QLatin1String("on")) && !name.endsWith(QLatin1String("href"))
                        && !name.startsWith(QLatin1String("src")),
                    qPrintable(name));
            }
        }

        std::vector<const CNode*> policies;
        for (const CNode* meta : All(root, "meta")) {
            if (meta->Attribute("http-equiv") == QLatin1String("Content-Security-Policy"))
                policies.push_back(meta);
        }
        // There must be exactly one policy. It denies all loading and allows just inline styles,
        // which the page's own style element needs.
        QCOMPARE(policies.size(), std::size_t(1));
        QCOMPARE(policies[0]->Attribute("content"), QStringLiteral("default-src 'none'; style-src 'unsafe-inline'"));
        QCOMPARE(All(root, "title").front()->text, QStringLiteral("Quellix site history"));
        QCOMPARE(All(root, "h1").front()->text, QStringLiteral("Quellix site history"));
        QCOMPARE(ParagraphStarting(root, "Written"),
            QStringLiteral("Written 2026-12-17 10:15 \u00b7 2 passes \u00b7 2 sites"));

        // The text comes back as it was, the sites in database order.
        const std::vector<const CNode*> rows = SiteRows(root);
        QCOMPARE(rows.size(), std::size_t(2));
        // The parser has undone the escaping, so equality shows that it was done exactly once:
        // nothing was lost and nothing escaped twice.
        QCOMPARE(rows[0]->children[0].text, hostile);
        QCOMPARE(Cells(*rows[0]), QStringList({ QStringLiteral("accepted"), hostileWord }));
        // This health text already contained "&amp;" before rendering, and must come back with it,
        // not as a bare "&".
        QCOMPARE(rows[0]->children[2].text, QStringLiteral("<b>&amp;</b>"));
        QCOMPARE(rows[1]->children[0].text, QStringLiteral("http://plain.example/add.php"));
        const std::vector<const CNode*> headers = All(root, "th");
        QStringList titles;
        for (const CNode* header : headers)
            titles << header->text;
        QCOMPARE(titles, QStringList({ "Script URL", "Last 20 outcomes", "Health" }));
    }

    void siteRow_data()
    {
        QTest::addColumn<QStringList>("outcomes");
        QTest::addColumn<bool>("setAside");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("health");

        const QStringList every { "accepted", "rejected", "http-error", "no-answer", "no-page", "timed-out", "stopped",
            "skipped" };
        QStringList twenty;
        // Steps of 3 through eight words reach each word before repeating: accepted, no-answer,
        // stopped, rejected and so on. Neighbours differ, so a shifted or reversed row would be
        // noticed.
        for (int i = 0; i < CHistoryPage::kOutcomes; ++i)
            twenty << every[(i * 3) % every.size()];
        QTest::newRow("never sent") << QStringList() << false << QStringList() << "never sent";
        // The health given is "never sent" in each of these rows, whatever the outcomes: the page
        // prints the text it gets and does not work it out from the cells.
        QTest::newRow("one outcome") << QStringList { "no-page" } << false << QStringList { "no-page" } << "never sent";
        QTest::newRow("every word, oldest left") << every << false << every << "never sent";
        QTest::newRow("twenty") << twenty << false << twenty << "never sent";
        // Two older words are put in front of a full row. The oldest are on the left, so these two
        // must go and the rest keep their order.
        QTest::newRow("more than twenty keeps the newest")
            << (QStringList { "skipped", "stopped" } + twenty) << false << twenty << "never sent";
        // The mark is added to the health text, and siteRow() also expects a class on the table
        // row.
        QTest::newRow("set aside") << QStringList { "accepted", "timed-out" } << true
                                   << QStringList { "accepted", "timed-out" } << "never sent (set aside)";
    }

    void siteRow()
    {
        QFETCH(QStringList, outcomes);
        QFETCH(bool, setAside);
        QFETCH(QStringList, cells);
        QFETCH(QString, health);

        const std::vector<CHistoryPage::Site> sites { Site(
            QStringLiteral("https://a.example/s.php"), outcomes, QStringLiteral("never sent"), setAside) };
        // The history has a site but no pass here, and the table must still be drawn.
        const QString page = CHistoryPage::Html({}, sites, Utc(12, 17, 9, 15));
        QString error;
        const CNode root = Parse(page, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const std::vector<const CNode*> rows = SiteRows(root);
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(Cells(*rows[0]), cells);
        QCOMPARE(rows[0]->children[2].text, health);
        // A row that is not set aside must have no class, or an empty one.
        QCOMPARE(rows[0]->Attribute("class"), setAside ? QStringLiteral("aside") : QString());

        // Every word has a colour of its own, and the legend shows each once.
        QStringList legend;
        for (const CNode* p : All(root, "p")) {
            if (p->Attribute("class") == QLatin1String("legend")) {
                for (const CNode& span : p->children)
                    legend << span.Attribute("class");
            }
        }
        const QString style = All(root, "style").front()->text;
        // as_const keeps the loop from detaching the shared list. Checking the words of this row
        // is enough, since the data includes a row with all eight.
        for (const QString& word : std::as_const(cells)) {
            QCOMPARE(legend.count(word), 1);
            // The exact spelling, without spaces, is part of what is expected: for accepted it is
            // "span.accepted{background:".
            QVERIFY2(style.contains(QStringLiteral("span.%1{background:").arg(word)), qPrintable(word));
        }
        // The rule must be in the style sheet even when no row of this page is set aside.
        QVERIFY(style.contains(QLatin1String("tr.aside")));
    }

    void chart_data()
    {
        QTest::addColumn<QList<QDateTime>>("starts");
        QTest::addColumn<QList<int>>("accepted");
        QTest::addColumn<QList<int>>("sites");
        QTest::addColumn<QList<double>>("xs"); // across the first to the last point
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("labels");

        // With empty lists the page must say "No pass yet." and have no chart.
        QTest::newRow("no pass") << QList<QDateTime>() << QList<int>() << QList<int>() << QList<double>()
                                 << QStringList() << QStringList();
        // First and last point are the same, so there is no width to measure positions against and
        // the list of them stays empty. The axis ends at 4, the number accepted, not at the 9
        // sites, and the date appears once.
        QTest::newRow("one pass") << QList<QDateTime> { Utc(12, 10, 12, 0) } << QList<int> { 4 } << QList<int> { 9 }
                                  << QList<double>() << QStringList { "2026-12-10 13:00: 4 of 9 accepted" }
                                  << QStringList { "0", "4", "2026-12-10" };
        // Late in the evening in UTC is the next day here; the third pass came after a gap.
        QTest::newRow("gaps show") << QList<QDateTime> { Utc(11, 30, 23, 30), Utc(12, 1, 23, 30), Utc(12, 4, 23, 30) }
                                   << QList<int> { 2, 0, 5 } << QList<int> { 3, 3, 6 } << QList<double> { 0, 0.25, 1 }
                                   << QStringList { "2026-12-01 00:30: 2 of 3 accepted",
                                          "2026-12-02 00:30: 0 of 3 accepted", "2026-12-05 00:30: 5 of 6 accepted" }
                                   << QStringList { "0", "5", "2026-12-01", "2026-12-05" };
        // There is no time span to scale by, so the points are placed by their index, at 0, 1/3,
        // 2/3 and 1. Nothing was accepted, yet the axis ends at 1, which avoids a division by 0.
        QTest::newRow("same time, spread evenly")
            << QList<QDateTime>(4, Utc(12, 10, 12, 0)) << QList<int>(4, 0) << QList<int>(4, 2)
            << QList<double> { 0, 1.0 / 3, 2.0 / 3, 1 } << QStringList(4, "2026-12-10 13:00: 0 of 2 accepted")
            << QStringList { "0", "1", "2026-12-10", "2026-12-10" };
    }

    void chart()
    {
        QFETCH(QList<QDateTime>, starts);
        QFETCH(QList<int>, accepted);
        QFETCH(QList<int>, sites);
        QFETCH(QList<double>, xs);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, labels);

        std::vector<CHistoryPage::Pass> passes;
        for (qsizetype i = 0; i < starts.size(); ++i)
            passes.push_back({ starts[i], accepted[i], sites[i] });
        const QString page = CHistoryPage::Html(passes, {}, Utc(12, 17, 9, 15));
        QString error;
        const CNode root = Parse(page, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // One pass takes the singular; 0 and larger numbers take the plural.
        QCOMPARE(ParagraphStarting(root, "Written"),
            QStringLiteral("Written 2026-12-17 10:15 \u00b7 %1 \u00b7 0 sites")
                .arg(passes.size() == 1 ? QStringLiteral("1 pass") : QStringLiteral("%1 passes").arg(passes.size())));
        const std::vector<const CNode*> charts = All(root, "svg");
        // The paragraph and the chart exclude each other: one of them is there, never both.
        QCOMPARE(ParagraphStarting(root, "No pass yet.").isEmpty(), !passes.empty());
        QCOMPARE(charts.size(), std::size_t(passes.empty() ? 0 : 1));
        // Without passes the list of labels is empty, and reading its second entry below would be
        // out of range.
        if (passes.empty())
            return;
        const CNode& chart = *charts.front();

        QStringList texts;
        // In document order these are the foot of the axis, its head, then the first date and,
        // with more than one pass, the last.
        for (const CNode* text : All(chart, "text"))
            texts << text->text;
        QCOMPARE(texts, labels);

        // The y axis runs from 0 at its foot to the largest number accepted at its head.
        double foot = -1;
        double head = -1;
        // The vertical line is the y axis and the horizontal one its foot. SVG counts y downwards,
        // so the head is the smaller of the two values.
        for (const CNode* line : All(chart, "line")) {
            if (line->Attribute("x1") == line->Attribute("x2"))
                head = std::min(line->Attribute("y1").toDouble(), line->Attribute("y2").toDouble());
            if (line->Attribute("y1") == line->Attribute("y2"))
                foot = line->Attribute("y1").toDouble();
        }
        // Both start at -1, so this also fails when either line is missing, and it keeps the
        // height below from dividing by 0.
        QVERIFY(head >= 0 && foot > head);
        const double most = labels[1].toDouble();

        const std::vector<const CNode*> circles = All(chart, "circle");
        // One circle for each pass, in the same order, so that the index can be used for both.
        QCOMPARE(circles.size(), passes.size());
        QStringList tips;
        QStringList centres;
        for (std::size_t i = 0; i < circles.size(); ++i) {
            const CNode& circle = *circles[i];
            // A title element inside the circle is what a browser shows as its tooltip.
            tips << (circle.children.size() == 1 && circle.children[0].name == QLatin1String("title")
                    ? circle.children[0].text
                    : QStringLiteral("<no title>"));
            // Kept as the text written on the page, not as numbers, to compare it with the points
            // of the line character by character.
            centres << circle.Attribute("cx") + QLatin1Char(',') + circle.Attribute("cy");
            // The share of the axis that lies below the point: 2 accepted on an axis up to 5 must
            // give 0.4. The small tolerance leaves room for rounded coordinates.
            const double height = (foot - circle.Attribute("cy").toDouble()) / (foot - head);
            QVERIFY2(qAbs(height - accepted[qsizetype(i)] / most) < 0.005, qPrintable(QString::number(i)));
        }
        QCOMPARE(tips, titles);
        if (xs.isEmpty())
            return;
        const double left = circles.front()->Attribute("cx").toDouble();
        const double right = circles.back()->Attribute("cx").toDouble();
        // The points must be spread over a real width, which also makes it fit to divide by.
        QVERIFY(right - left > 100);
        for (std::size_t i = 0; i < circles.size(); ++i) {
            // Position follows time, not index: passes on 30 November, 1 December and 4 December
            // at the same hour span four days, so the second lies at 1/4 and not at 1/2.
            const double x = (circles[i]->Attribute("cx").toDouble() - left) / (right - left);
            QVERIFY2(qAbs(x - xs[qsizetype(i)]) < 0.002, qPrintable(QString::number(i)));
        }
        // The line joins the points, oldest first.
        const std::vector<const CNode*> lines = All(chart, "polyline");
        // One line only, its points separated by single spaces and equal to the circle centres.
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(lines.front()->Attribute("points").split(QLatin1Char(' ')), centres);
    }

    // A long history: every pass and every site is on the page, and the page stays small.
    void longHistory()
    {
        const QStringList every { "accepted", "rejected", "http-error", "no-answer", "no-page", "timed-out", "stopped",
            "skipped" };
        std::vector<CHistoryPage::Pass> passes;
        QDateTime started = Utc(1, 1, 0, 0);
        // The gaps run from 1 to 7 hours, so the passes are unevenly spaced and reach from January
        // into June, across the change to summer time.
        for (int i = 0; i < 1000; ++i) {
            passes.push_back({ started, i % 1201, 1200 });
            started = started.addSecs(3600 * (i % 7 + 1));
        }
        std::vector<CHistoryPage::Site> sites;
        QStringList outcomes;
        for (int i = 0; i < CHistoryPage::kOutcomes; ++i)
            outcomes << every[i % every.size()];
        // With 20 outcomes each, these sites make 24,000 cells, and every tenth site is set aside.
        for (int i = 0; i < 1200; ++i)
            sites.push_back(Site(QStringLiteral("https://site%1.example/submit.php").arg(i), outcomes,
                QStringLiteral("accepted 2.1 on 2026-12-01"), i % 10 == 0));

        const QString page = CHistoryPage::Html(passes, sites, Utc(12, 17, 9, 15));
        // The size is counted in characters, not bytes. The limit leaves about 104 for each cell,
        // everything else on the page included, so longer markup for a cell soon exceeds it.
        QVERIFY2(page.size() < 2'500'000, qPrintable(QString::number(page.size())));
        QString error;
        const CNode root = Parse(page, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // No pass may be merged or left out to save room, however close the points lie.
        QCOMPARE(All(root, "circle").size(), passes.size());
        const std::vector<const CNode*> rows = SiteRows(root);
        QCOMPARE(rows.size(), sites.size());
        for (const CNode* row : rows)
            QCOMPARE(Cells(*row), outcomes);
    }
};

// Supplies a main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(tst_HistoryPage)
#include "tst_HistoryPage.moc"
