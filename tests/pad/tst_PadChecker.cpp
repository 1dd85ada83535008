/*
 * Feeds PAD documents straight to CPadFile and CPadChecker, without any network, and compares the
 * findings with what is expected. Most tests are tables over one document without findings,
 * kGoodPad: a row replaces a piece of text in it, and the test expects no finding or exactly one.
 * Other tests read sample files from the test data directory, or build byte sequences and
 * oversized documents to exercise decoding and the reading limits. The data passes through two
 * stages: CPadFile::Read() decodes and parses bytes into values keyed by path, and
 * CPadChecker::Check() turns those values, or a failed read, into findings. The list of standard
 * categories is compared with its source text at the end.
 */
#include "pad/PadChecker.h"
#include "pad/PadFile.h"
#include "pad/PadMasks.h"
#include "pad/StandardCategories.h"

#include <QFile>
#include <QStringEncoder>
#include <QtTest>

namespace {

// Has to match the Application_XML_File_URL inside kGoodPad, just as kCategory has to match its
// decoded category; otherwise each case would carry a second finding.
const QString kPadUrl = QStringLiteral("http://example.com/pad/quill.xml");
const QString kCategory = QStringLiteral("Business::Office Suites & Tools");
// Twelve days after the release date in kGoodPad, 2024-05-20. The date rows below are chosen
// around it: 2024-06-01 still passes and 2024-06-02 is in the future.
const QDate kToday(2024, 6, 1);

// A PAD that passes every check; each case of the rule table changes one thing in it.
const QString kGoodPad = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<XML_DIZ_INFO>
 <MASTER_PAD_VERSION_INFO><MASTER_PAD_VERSION>3.11</MASTER_PAD_VERSION></MASTER_PAD_VERSION_INFO>
 <Company_Info>
  <Company_Name>Quill Works</Company_Name>
  <Contact_Info>
   <Author_Email>author@quill.example.com</Author_Email>
   <Contact_Email>contact@quill.example.com</Contact_Email>
  </Contact_Info>
 </Company_Info>
 <Program_Info>
  <Program_Name>QuillPad</Program_Name>
  <Program_Version>1.2</Program_Version>
  <Program_Release_Month>05</Program_Release_Month>
  <Program_Release_Day>20</Program_Release_Day>
  <Program_Release_Year>2024</Program_Release_Year>
  <Program_Type>Shareware</Program_Type>
  <Program_Release_Status>New Release</Program_Release_Status>
  <Program_Category_Class>Business::Office Suites &amp; Tools</Program_Category_Class>
 </Program_Info>
 <Program_Descriptions>
  <English>
   <Keywords>notes, outliner, writing</Keywords>
   <Char_Desc_45>An outliner for notes</Char_Desc_45>
   <Char_Desc_80>An outliner for notes, drafts and to-do lists</Char_Desc_80>
   <Char_Desc_250>QuillPad keeps notes, drafts and to-do lists in one outline.</Char_Desc_250>
   <Char_Desc_450>QuillPad keeps notes, drafts and to-do lists in one outline.</Char_Desc_450>
   <Char_Desc_2000>QuillPad keeps notes, drafts and to-do lists in one outline.</Char_Desc_2000>
  </English>
  <German>
   <Keywords>Notizen, Gliederung</Keywords>
   <Char_Desc_45>Ein Gliederungseditor für Notizen</Char_Desc_45>
  </German>
 </Program_Descriptions>
 <Web_Info>
  <Application_URLs><Application_XML_File_URL>http://example.com/pad/quill.xml</Application_XML_File_URL></Application_URLs>
  <Download_URLs><Primary_Download_URL>http://example.com/quill.zip</Primary_Download_URL></Download_URLs>
 </Web_Info>
</XML_DIZ_INFO>
)");

// The text goes in unescaped, so callers write entities themselves. The two-argument arg() fills
// both places in one pass, which keeps a "%" in the text from being taken for a placeholder.
QString Element(const QString& name, const QString& text)
{
    return QStringLiteral("<%1>%2</%1>").arg(name, text);
}

// Turns findings into text so that a failed QCOMPARE shows what was found and not just a count.
// The rule id is left out; tests that care about it compare it directly.
QStringList Describe(const std::vector<CPadFinding>& findings)
{
    QStringList lines;
    for (const CPadFinding& f : findings)
        lines.append(QStringLiteral("%1 [%2] %3")
                         .arg(f.severity == CPadFinding::error ? QStringLiteral("error") : QStringLiteral("warning"),
                             f.field, f.sentence));
    return lines;
}

// The directory is a macro that expands to a string literal, joined to "/" at compile time. A
// sample that cannot be opened ends the whole run through qFatal(), since an empty result would
// look like a fault in the reader.
QByteArray ReadSample(const QString& name)
{
    QFile file(QStringLiteral(QUELLIX_PAD_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the sample %s", qPrintable(file.fileName()));
    return file.readAll();
}

} // namespace

class tst_PadChecker : public QObject {
    Q_OBJECT

private slots:
    void goodPadHasNoFindings()
    {
        // The basis of the tables below: a row can blame its one finding on its one change only
        // because the unchanged document has none.
        QCOMPARE(Describe(CPadChecker::Check(kGoodPad.toUtf8(), kPadUrl, kCategory, kToday)), QStringList());
    }

    // Each case: the good PAD with `from` replaced by `to`, checked against `url` and `category`;
    // expected is no finding (severity -1) or exactly one, on `field`, whose sentence holds `says`.
    void rules_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("says");
        // Outside the severities, and recognised in rules() by being negative, so it relies on
        // CPadFinding's own values not being negative.
        const int none = -1;
        const int error = CPadFinding::error;
        const int warning = CPadFinding::warning;
        const QString wholeFile;
        const QString desc45 = PadPath::EnglishDesc45;
        const QString appUrl = PadPath::ApplicationXmlFileUrl;
        const QString dlUrl = PadPath::PrimaryDownloadUrl;
        const QString author = PadPath::AuthorEmail;
        const QString contact = PadPath::ContactEmail;
        const QString cls = PadPath::CategoryClass;
        // Both elements must come out character for character as they stand in kGoodPad, because
        // they serve as search text.
        const QString goodAppUrl = Element("Application_XML_File_URL", kPadUrl);
        const QString goodDlUrl = Element("Primary_Download_URL", "http://example.com/quill.zip");

        QTest::newRow("not well-formed") << "</Program_Name>"
                                         << "</Program_Nam>" << kPadUrl << kCategory << error << wholeFile
                                         << "at line 12";
        // The search text leaves out the opening "<", so it matches the start tag and the end tag
        // alike. Both are renamed, the document stays well-formed, and the root element's name is
        // what gets reported.
        QTest::newRow("not a PAD") << "XML_DIZ_INFO>"
                                   << "html>" << kPadUrl << kCategory << error << wholeFile << "<html>";

        QTest::newRow("no company") << "<Company_Name>Quill Works</Company_Name>"
                                    << "" << kPadUrl << kCategory << error << PadPath::CompanyName << "Company_Name";
        // A value of nothing but white space counts as missing, as does the empty element in the
        // "empty type" row.
        QTest::newRow("blank name") << "<Program_Name>QuillPad<"
                                    << "<Program_Name> \t\n <" << kPadUrl << kCategory << error << PadPath::ProgramName
                                    << "Program_Name";
        QTest::newRow("no version") << "<Program_Version>1.2</Program_Version>"
                                    << "" << kPadUrl << kCategory << error << PadPath::ProgramVersion
                                    << "Program_Version";
        QTest::newRow("empty type") << "<Program_Type>Shareware</Program_Type>"
                                    << "<Program_Type/>" << kPadUrl << kCategory << error << PadPath::ProgramType
                                    << "Program_Type";
        // A category is submitted here too, yet one finding is expected: a missing class must not
        // also be reported as differing from the submitted one.
        QTest::newRow("no category") << "<Program_Category_Class>Business::Office Suites &amp; Tools"
                                        "</Program_Category_Class>"
                                     << "" << kPadUrl << kCategory << error << cls << "Program_Category_Class";
        // The German Char_Desc_45 is still in the document, so this shows that it does not stand
        // in for the English one.
        QTest::newRow("no English desc 45") << "<Char_Desc_45>An outliner for notes</Char_Desc_45>"
                                            << "" << kPadUrl << kCategory << error << desc45 << "Char_Desc_45";
        QTest::newRow("no download URL") << goodDlUrl << "" << kPadUrl << kCategory << error << dlUrl
                                         << "Primary_Download_URL";
        QTest::newRow("no PAD URL") << goodAppUrl << "" << kPadUrl << kCategory << error << appUrl
                                    << "Application_XML_File_URL";

        // The line break and the three spaces copy the layout of kGoodPad. Re-indenting that
        // document without changing this text makes the row fail at the contains() check.
        const QString bothEmails = "<Author_Email>author@quill.example.com</Author_Email>\n"
                                   "   <Contact_Email>contact@quill.example.com</Contact_Email>";
        // One finding covers both missing addresses: it is placed on Author_Email, and its
        // sentence mentions Contact_Email as well. The next two rows show that either address
        // alone is enough.
        QTest::newRow("no e-mail") << bothEmails << "<Author_Email/>" << kPadUrl << kCategory << error << author
                                   << "Contact_Email";
        QTest::newRow("author e-mail alone") << "<Contact_Email>contact@quill.example.com</Contact_Email>"
                                             << "" << kPadUrl << kCategory << none << ""
                                             << "";
        QTest::newRow("contact e-mail alone") << "<Author_Email>author@quill.example.com</Author_Email>"
                                              << "" << kPadUrl << kCategory << none << ""
                                              << "";

        QTest::newRow("other PAD URL") << goodAppUrl << Element("Application_XML_File_URL", "http://example.com/a.xml")
                                       << kPadUrl << kCategory << error << appUrl << "http://example.com/a.xml";
        // The path is compared with its letter case, unlike the scheme and the host in the
        // "scheme, host case and port" row.
        QTest::newRow("path case differs")
            << goodAppUrl << Element("Application_XML_File_URL", "http://example.com/pad/Quill.xml") << kPadUrl
            << kCategory << error << appUrl << "submitted PAD URL";
        // An address that differs only in http against https counts as a different address, and so
        // is an error.
        QTest::newRow("https differs") << goodAppUrl
                                       << Element("Application_XML_File_URL", "https://example.com/pad/quill.xml")
                                       << kPadUrl << kCategory << error << appUrl << "submitted PAD URL";
        QTest::newRow("query differs") << goodAppUrl
                                       << Element("Application_XML_File_URL", "http://example.com/pad/quill.xml?v=2")
                                       << kPadUrl << kCategory << error << appUrl << "submitted PAD URL";
        // After trimming, lower-casing scheme and host and dropping the default port 80, this is
        // the submitted address, so there is no mismatch error. What remains is the warning that
        // its spelling does not fit the format's mask.
        QTest::newRow("scheme, host case and port")
            << goodAppUrl << Element("Application_XML_File_URL", "\n   HTTP://Example.COM:80/pad/quill.xml  ")
            << kPadUrl << kCategory << warning << appUrl << "does not have the form the PAD format gives it";
        // The replacement changes nothing; here the submitted address varies. Its surrounding
        // white space and its fragment must not count in the comparison.
        QTest::newRow("fragment and white space")
            << goodAppUrl << goodAppUrl << "  http://example.com/pad/quill.xml#top " << kCategory << none << ""
            << "";
        // With no submitted address there is nothing to compare with, so a PAD that names a
        // different site passes.
        QTest::newRow("no submitted URL")
            << goodAppUrl << Element("Application_XML_File_URL", "http://other.example/pad.xml") << "" << kCategory
            << none << ""
            << "";

        // The "<" at the end of the search text ties it to Char_Desc_45. The longer descriptions
        // start with the same words but go on with a comma.
        QTest::newRow("English 46 of 45") << "An outliner for notes<" << QString(46, 'x') + "<" << kPadUrl << kCategory
                                          << error << desc45 << "46 characters";
        QTest::newRow("English 81 of 80")
            << "An outliner for notes, drafts and to-do lists<" << QString(81, 'x') + "<" << kPadUrl << kCategory
            << error << "Program_Descriptions/English/Char_Desc_80"
            << "at most 80";
        // The same sentence stands in the 250, 450 and 2000 fields, so the whole element has to be
        // the search text; the sentence alone would change all three.
        QTest::newRow("English 2001 of 2000")
            << Element("Char_Desc_2000", "QuillPad keeps notes, drafts and to-do lists in one outline.")
            << Element("Char_Desc_2000", QString(2001, 'x')) << kPadUrl << kCategory << error
            << "Program_Descriptions/English/Char_Desc_2000"
            << "2001 characters";
        // XML turns CR LF into a single line feed, so 1000 + 1 + 999 gives exactly 2000
        // characters, although the file holds 2001. It also shows that this field may contain a
        // line break.
        QTest::newRow("English 2000 of 2000")
            << Element("Char_Desc_2000", "QuillPad keeps notes, drafts and to-do lists in one outline.")
            << Element("Char_Desc_2000", QString(1000, 'x') + "\r\n" + QString(999, 'x')) << kPadUrl << kCategory
            << none << ""
            << "";
        // The same excess that is an error in English is a warning in another language, and the
        // sentence names the language.
        QTest::newRow("German 46 of 45") << "Ein Gliederungseditor für Notizen<" << QString(46, 'x') + "<" << kPadUrl
                                         << kCategory << warning << "Program_Descriptions/German/Char_Desc_45"
                                         << "(German)";

        QTest::newRow("ftp download") << "http://example.com/quill.zip"
                                      << "ftp://example.com/quill.zip" << kPadUrl << kCategory << error << dlUrl
                                      << "not an http or https address";
        QTest::newRow("download without scheme")
            << "http://example.com/quill.zip"
            << "www.example.com/quill.zip" << kPadUrl << kCategory << error << dlUrl << "www.example.com";
        // Two complaints would be possible, the scheme and the difference from the submitted
        // address. The row expects the one about the scheme alone.
        QTest::newRow("file PAD URL") << goodAppUrl << Element("Application_XML_File_URL", "file:///home/q/quill.xml")
                                      << kPadUrl << kCategory << error << appUrl << "not an http or https address";

        // The submitted category is empty in this row and the next, which turns off the comparison
        // with it. Otherwise a changed class would bring a second warning.
        QTest::newRow("unknown class") << "Office Suites &amp; Tools"
                                       << "Office Stuff" << kPadUrl << "" << warning << cls
                                       << "not one of the standard";
        // The quoted name is the correctly spelled one, which the changed document no longer
        // contains, so the checker must have found it without regard to letter case and offered
        // it.
        QTest::newRow("class in wrong case") << "Business::Office Suites &amp; Tools"
                                             << "business::office suites &amp; tools" << kPadUrl << "" << warning << cls
                                             << "\"Business::Office Suites & Tools\"";
        // Search text and replacement are the same because the document stays as it is; the
        // submitted category alone is different.
        QTest::newRow("other category submitted")
            << "QuillPad<"
            << "QuillPad<" << kPadUrl << "Business::Other" << warning << cls << "Business::Other";

        const QString keywords = "<Keywords>notes, outliner, writing</Keywords>";
        // Too many keywords give a warning, not an error as with the English descriptions. This
        // row and the next sit on both sides of the limit: 251 is reported and 250 is accepted.
        QTest::newRow("keywords 251") << keywords << Element("Keywords", QString(251, 'k')) << kPadUrl << kCategory
                                      << warning << "Program_Descriptions/English/Keywords"
                                      << "251 characters";
        QTest::newRow("keywords 250") << keywords << Element("Keywords", QString(250, 'k')) << kPadUrl << kCategory
                                      << none << ""
                                      << "";

        QTest::newRow("author not an address")
            << "author@quill.example.com"
            << "author at quill.example.com" << kPadUrl << kCategory << warning << author << "author at quill";
        // A domain without a dot is not accepted as an e-mail address.
        QTest::newRow("contact without domain")
            << "contact@quill.example.com"
            << "contact@localhost" << kPadUrl << kCategory << warning << contact << "contact@localhost";
        // The entities are decoded before the check, so it sees real angle brackets around an
        // otherwise good address.
        QTest::newRow("address in brackets")
            << "author@quill.example.com"
            << "&lt;author@quill.example.com&gt;" << kPadUrl << kCategory << warning << author << "e-mail address";

        // The day is written as "2" and still read as 2024-06-02, one day after kToday. The
        // finding sits on the year field, although month and day are what changed.
        QTest::newRow("released tomorrow") << "<Program_Release_Month>05</Program_Release_Month>\n"
                                              "  <Program_Release_Day>20<"
                                           << "<Program_Release_Month>06</Program_Release_Month>\n"
                                              "  <Program_Release_Day>2<"
                                           << kPadUrl << kCategory << warning << PadPath::ReleaseYear << "2024-06-02";
        // The day of the check itself is not in the future. Month "6" and day "01" also show that
        // numbers with and without a leading zero are read.
        QTest::newRow("released today") << "<Program_Release_Month>05</Program_Release_Month>\n"
                                           "  <Program_Release_Day>20<"
                                        << "<Program_Release_Month>6</Program_Release_Month>\n"
                                           "  <Program_Release_Day>01<"
                                        << kPadUrl << kCategory << none << ""
                                        << "";
        // The finding goes to the part of the date that is wrong: the month here, the day for 30
        // February, the year when it has two digits.
        QTest::newRow("month 13") << ">05</Program_Release_Month>"
                                  << ">13</Program_Release_Month>" << kPadUrl << kCategory << warning
                                  << PadPath::ReleaseMonth << "not a valid date";
        QTest::newRow("30 February") << "<Program_Release_Month>05</Program_Release_Month>\n"
                                        "  <Program_Release_Day>20<"
                                     << "<Program_Release_Month>02</Program_Release_Month>\n"
                                        "  <Program_Release_Day>30<"
                                     << kPadUrl << kCategory << warning << PadPath::ReleaseDay << "not a valid date";
        QTest::newRow("two-digit year") << ">2024</Program_Release_Year>"
                                        << ">24</Program_Release_Year>" << kPadUrl << kCategory << warning
                                        << PadPath::ReleaseYear << "not a valid date";
    }
    void rules()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, url);
        QFETCH(QString, category);
        QFETCH(int, severity);
        QFETCH(QString, field);
        QFETCH(QString, says);

        // QString::replace() does nothing when the text is not found. Without this guard a row
        // with a stale search text would check the unchanged document, and a row that expects no
        // finding would pass by accident.
        QVERIFY2(kGoodPad.contains(from), qPrintable(from));
        QString pad = kGoodPad;
        pad.replace(from, to);
        const std::vector<CPadFinding> findings = CPadChecker::Check(pad.toUtf8(), url, category, kToday);
        // Compared through Describe(), so that an unexpected finding is printed in full.
        if (severity < 0) {
            QCOMPARE(Describe(findings), QStringList());
            return;
        }
        // QCOMPARE leaves the function on a mismatch, so the accesses to findings[0] below cannot
        // run on an empty vector.
        QCOMPARE(findings.size(), size_t(1));
        QCOMPARE(int(findings[0].severity), severity);
        QCOMPARE(findings[0].field, field);
        QVERIFY2(findings[0].sentence.contains(says), qPrintable(findings[0].sentence));
        // Holds for all sentences in the table: they end in a full stop and come with a rule id,
        // because the printed line puts the id in brackets after the sentence.
        QVERIFY2(findings[0].sentence.endsWith(QLatin1Char('.')), qPrintable(findings[0].sentence));
        QVERIFY2(!findings[0].rule.isEmpty(), qPrintable(findings[0].sentence));
        QCOMPARE(CPadChecker::HasErrors(findings), severity == CPadFinding::error);
    }

    // The format's masks. Each case: the good PAD with `from` replaced by `to` breaks exactly one
    // rule, `rule`, as a warning that --strict makes an error (unless `staysWarning`: only the
    // format's registry issues the value). Lengths, character sets, lists, address endings and
    // numbers; a field an earlier check already reports keeps that one finding.
    void formatMasks_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("says");
        QTest::addColumn<bool>("staysWarning");
        const QString info = QStringLiteral("</Program_Info>");
        // Adds an element at the end of Program_Info: the closing tag is the search text, and the
        // replacement is the new element followed by that same tag.
        const auto added = [&](const QString& xml) { return xml + info; };
        // 41 characters, one more than the mask allows. The sentence quotes the format's own
        // description of the mask.
        QTest::newRow("length") << "<Program_Name>QuillPad<"
                                << "<Program_Name>" + QString(41, 'Q') + "<"
                                << "mask:Program_Name"
                                << "Text string 1-40 characters" << false;
        QTest::newRow("character set") << ">1.2</Program_Version>"
                                       << ">1.2 beta</Program_Version>"
                                       << "mask:Program_Version"
                                       << "1.2 beta" << false;
        // The entities decode to "<b>", and the mask applies to the decoded value, so escaped
        // markup is refused as well.
        QTest::newRow("markup in a line") << "<Char_Desc_80>An outliner"
                                          << "<Char_Desc_80>An &lt;b&gt;outliner"
                                          << "mask:Char_Desc_80"
                                          << "no HTML" << false;
        // The line break is inside the value, where trimming does not remove it, and this
        // description has to be a single line.
        QTest::newRow("line break in a line") << "<Char_Desc_250>QuillPad keeps notes,"
                                              << "<Char_Desc_250>QuillPad keeps\nnotes,"
                                              << "mask:Char_Desc_250"
                                              << "Single line" << false;
        QTest::newRow("type list") << "<Program_Type>Shareware<"
                                   << "<Program_Type>Open Source<"
                                   << "mask:Program_Type"
                                   << "one of: Shareware, Freeware" << false;
        // The class is checked against the category list, so the rule is category:not-standard and
        // not a mask id. formatMasks() asks for the extra words about refusing sites just for ids
        // that start with "mask:".
        QTest::newRow("category list") << "Business::Office Suites &amp; Tools</Program_Category_Class>"
                                       << "Business::Office Tools</Program_Category_Class>"
                                       << "category:not-standard"
                                       << "not one of the standard" << false;
        QTest::newRow("system list") << info << added("<Program_OS_Support>Windows 11</Program_OS_Support>")
                                     << "mask:Program_OS_Support"
                                     << "Windows 11" << false;
        QTest::newRow("download ending") << "quill.zip</Primary"
                                         << "quill.deb</Primary"
                                         << "mask:Primary_Download_URL"
                                         << "a .deb, .rpm or .AppImage" << false;
        // The address contains "quill.zip" but ends in "v=1.2". The mask looks at the end of the
        // whole address, so this does not count as a .zip download.
        QTest::newRow("download with a query") << "quill.zip</Primary"
                                               << "get?file=quill.zip&amp;v=1.2</Primary"
                                               << "mask:Primary_Download_URL"
                                               << ".exe, .dmg" << false;
        QTest::newRow("icon ending")
            << "</Application_URLs>"
            << "<Application_Icon_URL>http://example.com/quill.ico</Application_Icon_URL></Application_URLs>"
            << "mask:Application_Icon_URL"
            << "gif, jpg, or png" << false;
        // The mask takes plain digits, so the commas that group thousands break it.
        QTest::newRow("number") << info << added("<File_Info><File_Size_Bytes>1,234,567</File_Size_Bytes></File_Info>")
                                << "mask:File_Size_Bytes"
                                << "1,234,567" << false;
        // "5." is no valid month and breaks the month's mask too. The date check reports it first,
        // and the mask must not add a second finding on the same field.
        QTest::newRow("month without a date check") << ">05</Program_Release_Month>"
                                                    << ">5.</Program_Release_Month>"
                                                    << "date:invalid"
                                                    << "not a valid date" << false;
        // This row and the next expect a warning even under --strict, because an author cannot
        // simply correct a value that the registry issues.
        QTest::newRow("registry id") << info << added("<AppID>app-1234</AppID>") << "mask:AppID"
                                     << "app-1234" << true;
        QTest::newRow("certificate") << "</MASTER_PAD_VERSION>"
                                     << "</MASTER_PAD_VERSION><CERTIFIED>Yes</CERTIFIED>"
                                     << "mask:CERTIFIED"
                                     << "Y, y, N, or n" << true;
    }
    void formatMasks()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, rule);
        QFETCH(QString, says);
        QFETCH(bool, staysWarning);
        QVERIFY2(kGoodPad.contains(from), qPrintable(from));
        QString pad = kGoodPad;
        pad.replace(from, to);
        // No category is submitted, so the "category list" row does not also get a warning that
        // its class differs from the submitted one.
        std::vector<CPadFinding> findings = CPadChecker::Check(pad.toUtf8(), kPadUrl, QString(), kToday);
        QCOMPARE(findings.size(), size_t(1));
        QCOMPARE(findings[0].rule, rule);
        QCOMPARE(int(findings[0].severity), int(CPadFinding::warning));
        QVERIFY2(findings[0].sentence.contains(says), qPrintable(findings[0].sentence));
        if (rule.startsWith(u"mask:"))
            QVERIFY2(findings[0].sentence.contains("sites that validate against the format refuse the file"),
                qPrintable(findings[0].sentence));
        // Arrange() works on the vector in place, which is why findings is not const here. The
        // severity is checked before and after, so the test shows that the strict setting makes
        // the difference.
        CPadChecker::Arrange(findings, true);
        QCOMPARE(int(findings[0].severity), int(staysWarning ? CPadFinding::warning : CPadFinding::error));
    }
    // Every mask of the table compiles as the format writes it, and values are trimmed first.
    void masksCompileAndTrim()
    {
        // The number is fixed on purpose: adding or dropping a mask has to be matched here, so an
        // entry cannot vanish from the table unnoticed.
        QCOMPARE(CPadMasks::All().size(), size_t(96));
        // An expression that does not compile matches nothing and would report good values as
        // wrong. The message gives the field's path and the compile error.
        for (const CPadMasks::Mask& mask : CPadMasks::All())
            QVERIFY2(mask.expression.isValid(), qPrintable(mask.path + ": " + mask.expression.errorString()));
        QString pad = kGoodPad;
        // Line break, spaces and tab around "1.2" are not in the version's character set, so the
        // document passes only if the value is trimmed before it is matched.
        pad.replace(">1.2</Program_Version>", ">\n   1.2 \t</Program_Version>");
        QCOMPARE(Describe(CPadChecker::Check(pad.toUtf8(), kPadUrl, kCategory, kToday)), QStringList());
    }

    // Limits count Unicode code points after XML decoding, without the white space at both ends.
    void characterCount_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("characters");
        QTest::newRow("45 ASCII") << QString(45, 'a') << 45;
        QTest::newRow("46 ASCII") << QString(46, 'a') << 46;
        // 45 letters, 90 bytes in UTF-8.
        QTest::newRow("45 accented") << QString(45, QChar(0x00E9)) << 45;
        QTest::newRow("46 accented") << QString(46, QChar(0x00FC)) << 46;
        // Outside the BMP: 45 characters, 90 UTF-16 units, 180 bytes.
        QTest::newRow("45 astral") << QString::fromUtf8("\xF0\x9F\x93\x8B").repeated(45) << 45;
        // One more than the row above: 46 characters in 92 UTF-16 units and 184 bytes. Counting
        // QChars would report 92.
        QTest::newRow("46 astral") << QString::fromUtf8("\xF0\x9F\x93\x8B").repeated(46) << 46;
        // The decoded prefix has 12 characters: four letters and a space, two quotation marks
        // around two ideographs and a space, then an emoji and a space. With the 33 that follow it
        // comes to 45.
        QTest::newRow("mixed 45") << QString::fromUtf8("Caf\xC3\xA9 \xE2\x80\x9C\xE6\x97\xA5\xE6\x9C\xAC\xE2\x80\x9D "
                                                       "\xF0\x9F\x98\x80 ")
                + QString(33, 'x') << 45;
        QTest::newRow("ends trimmed") << " \n\t " + QString(45, 'a') + "\r\n  " << 45;
        // 22 + 3 + 21 = 46. White space inside the text is counted as it stands and not collapsed
        // to one blank.
        QTest::newRow("inside counts") << QString(22, 'a') + " \n " + QString(21, 'a') << 46;
        QTest::newRow("CR LF is one") << QString(22, 'a') + "\r\n" + QString(22, 'a') << 45;
        // Four references decode to four characters, the last one outside the BMP; 11 times 4 plus
        // the final letter is 45.
        QTest::newRow("entities are one") << QStringLiteral("&amp;&lt;&#233;&#x1F600;").repeated(11) + "a" << 45;
        // 40 letters, the 3 characters "<&>" and the 2 after the section make 45. The CDATA
        // markers do not count, and the markup characters inside are plain text.
        QTest::newRow("CDATA") << "<![CDATA[" + QString(40, 'a') + "<&>]]>!!" << 45;
    }
    void characterCount()
    {
        QFETCH(QString, xml);
        QFETCH(int, characters);
        QString text = kGoodPad;
        text.replace("An outliner for notes<", xml + "<");
        CPadFile pad;
        QVERIFY(pad.Read(text.toUtf8()));
        // Checks the count itself first, so a failure shows whether the counting or the limit
        // applied to it is at fault.
        QCOMPARE(CPadChecker::CountCharacters(pad.GetValue(PadPath::EnglishDesc45)), characters);

        // A line break or markup breaks the format's mask too; here only the length counts.
        std::vector<CPadFinding> findings = CPadChecker::Check(pad, kPadUrl, kCategory, kToday);
        // The rows with a line break or angle brackets would otherwise carry a mask warning,
        // although their length is within the limit.
        std::erase_if(findings, [](const CPadFinding& f) { return f.rule == u"mask:Char_Desc_45"; });
        if (characters <= 45) {
            QCOMPARE(Describe(findings), QStringList());
        } else {
            QCOMPARE(findings.size(), size_t(1));
            QCOMPARE(findings[0].field, QString(PadPath::EnglishDesc45));
            QVERIFY(findings[0].sentence.contains(QStringLiteral("%1 characters").arg(characters)));
        }
    }

    // PAD files as generators and hand edits leave them: all read with their letters, none with an
    // error; the warnings are the format's masks they break (`masks`, their rule ids).
    void realWorldShapes_data()
    {
        QTest::addColumn<QStringList>("masks");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        // Shared by the two rows that read the same sample, which differ in the value they look
        // up.
        const QStringList systems { "mask:Program_OS_Support" };
        QTest::newRow("3.11 generator, CR LF") << systems << "generator-3.11.xml"
                                               << "https://www.harbourlight.example/pad/tidewatch.xml"
                                               << "Home & Hobby::Personal Interest"
                                               << "Program_Descriptions/German/Char_Desc_45"
                                               << QString::fromUtf8("Gezeitentafeln und Mondphasen f\xC3\xBCr Segler");
        // Sections outside the usual ones are kept and can be looked up by path. Paths start below
        // the root element, so XML_DIZ_INFO is not part of them.
        QTest::newRow("3.11 generator, extra sections") << systems << "generator-3.11.xml"
                                                        << "https://www.harbourlight.example/pad/tidewatch.xml"
                                                        << "Home & Hobby::Personal Interest"
                                                        << "ASP/ASP_FORM"
                                                        << "Y";
        // The ids are compared as a list, so they must stand in the order in which the checker
        // reports them.
        QTest::newRow("4.0") << QStringList { "mask:Program_OS_Support", "mask:Program_Target_Platform" }
                             << "pad-4.0.xml"
                             << "https://kestrelbyte.example/pad/framerenamer.xml"
                             << "Graphic Apps::Gallery & Cataloging Tools" << PadPath::PadVersion << "4.0";
        QTest::newRow("ISO-8859-1") << QStringList() << "iso-8859-1.xml"
                                    << "http://lumiere-freres.example/pad/cahier-meteo.xml"
                                    << "Home & Hobby::Recreation" << PadPath::CompanyName
                                    << QString::fromUtf8("Soci\xC3\xA9t\xC3\xA9 Lumi\xC3\xA8re & Fr\xC3\xA8res");
        // The apostrophe, the dash and the curly quotes lie in the range 0x80 to 0x9F of
        // Windows-1252, where ISO-8859-1 has control characters. A reader that mixed up the two
        // would get this name wrong.
        QTest::newRow("Windows-1252")
            << QStringList { "mask:Program_Cost_Other" } << "windows-1252.xml"
            << "http://www.orourke-tools.example/pad/pocketledger.xml"
            << "Home & Hobby::Personal Finance" << PadPath::CompanyName
            << QString::fromUtf8("O\xE2\x80\x99Rourke Tools \xE2\x80\x93 \xE2\x80\x9CPocket\xE2\x80\x9D Division");
        // The byte order mark must be skipped and not end up as text before the XML declaration.
        // The expected name is in Cyrillic letters, spelled as UTF-8 bytes.
        QTest::newRow("UTF-8 with mark") << QStringList { "mask:Program_Version" } << "utf8-bom.xml"
                                         << "https://sibprog.example/pad/snezhinka.xml"
                                         << "Desktop::Screen Savers: Seasonal" << PadPath::ProgramName
                                         << QString::fromUtf8("\xD0\xA1\xD0\xBD\xD0\xB5\xD0\xB6\xD0\xB8\xD0\xBD\xD0\xBA"
                                                              "\xD0\xB0");
        QTest::newRow("unknown sections")
            << QStringList { "mask:Char_Desc_80", "mask:Primary_Download_URL" } << "unknown-sections.xml"
            << "https://bitsbobs.example/pad/clipstack.xml"
            << "System Utilities::Clipboard Tools" << PadPath::CompanyName << "Bits & Bobs Co.";
    }
    void realWorldShapes()
    {
        QFETCH(QStringList, masks);
        QFETCH(QString, file);
        QFETCH(QString, url);
        QFETCH(QString, category);
        QFETCH(QString, path);
        QFETCH(QString, value);
        CPadFile pad;
        QVERIFY(pad.Read(ReadSample(file)));
        QCOMPARE(pad.GetValue(path), value);
        QStringList rules;
        // Uses a date of its own instead of kToday. A release date in a sample that is later than
        // this one would add a date warning and break the comparison of the rule ids.
        for (const CPadFinding& finding : CPadChecker::Check(pad, url, category, QDate(2025, 1, 1))) {
            QVERIFY2(finding.severity == CPadFinding::warning, qPrintable(finding.sentence));
            rules << finding.rule;
        }
        QCOMPARE(rules, masks);
    }

    // Bytes that are not valid in the encoding they use are refused with the line they are on.
    void undecodableBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        const QByteArray good = kGoodPad.toUtf8();
        QByteArray undeclared = good;
        undeclared.replace("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\"?>");
        undeclared.replace("Quill Works", "Quill W\xF6rks");
        QTest::newRow("Latin-1 letter, nothing declared") << undeclared << "at line 5: The bytes are not valid UTF-8.";
        QByteArray declared = good;
        declared.replace("for notes<", "for notes \xC3<");
        QTest::newRow("cut sequence, UTF-8 declared") << declared << "at line 24: The bytes are not valid UTF-8.";
    }
    void undecodableBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        const std::vector<CPadFinding> findings = CPadChecker::Check(bytes, kPadUrl, kCategory, kToday);
        QCOMPARE(findings.size(), size_t(1));
        QCOMPARE(findings[0].field, QString());
        // The whole sentence is compared, so the line number and the reason are both fixed. The
        // single finding also shows that a failed read does not lead to a list of missing fields.
        QCOMPARE(findings[0].sentence, QStringLiteral("The PAD file is not well-formed XML ") + says);
    }

    void otherEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("companyName");
        QByteArray latin1 = kGoodPad.toUtf8();
        latin1.replace("encoding=\"UTF-8\"", "encoding=\"iso-8859-1\"");
        latin1.replace("Quill Works", "\x93Quill\x94 Works \xA9");
        // The German description has to be re-encoded as well. Its two UTF-8 bytes would otherwise
        // be read as two separate letters, and the comparison in otherEncodings() would fail.
        latin1.replace("f\xC3\xBCr", "f\xFCr");
        // Editors on Windows put curly quotes in files that declare ISO-8859-1.
        QTest::newRow("ISO-8859-1 read as Windows-1252")
            << latin1 << QString::fromUtf8("\xE2\x80\x9CQuill\xE2\x80\x9D Works \xC2\xA9");

        // The text still declares UTF-8 while the bytes are UTF-16 with a byte order mark, so the
        // mark has to win over the declaration.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        const QByteArray withMark = utf16.encode(kGoodPad);
        QTest::newRow("UTF-16 with mark") << withMark << "Quill Works";

        QByteArray stale = kGoodPad.toUtf8();
        // The declaration can be read as ASCII, so the bytes cannot be UTF-16 as it claims. The
        // reader has to go by the bytes.
        stale.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
        QTest::newRow("UTF-16 declared, UTF-8 bytes") << stale << "Quill Works";

        QByteArray unknown = kGoodPad.toUtf8();
        // The name is in single quotes, which XML allows as well, so this also covers finding the
        // declaration in that form.
        unknown.replace("encoding=\"UTF-8\"", "encoding='x-no-such-encoding'");
        unknown.replace("Quill Works", "Quill W\xC3\xB6rks");
        QTest::newRow("unknown name, UTF-8 bytes") << unknown << QString::fromUtf8("Quill W\xC3\xB6rks");
        // Reuses the array from the row above, which keeps its own copy. With 0xF6 and 0xFC the
        // bytes are no longer valid UTF-8, so the reader must fall back to a single-byte encoding,
        // in which they are the same two letters.
        unknown.replace("Quill W\xC3\xB6rks", "Quill W\xF6rks");
        unknown.replace("f\xC3\xBCr", "f\xFCr");
        QTest::newRow("unknown name, other bytes") << unknown << QString::fromUtf8("Quill W\xC3\xB6rks");
    }
    void otherEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, companyName);
        CPadFile pad;
        QVERIFY2(pad.Read(bytes), qPrintable(pad.GetErrorText()));
        QCOMPARE(pad.GetValue(PadPath::CompanyName), companyName);
        QCOMPARE(pad.GetValue("Program_Descriptions/German/Char_Desc_45"),
            QString::fromUtf8("Ein Gliederungseditor f\xC3\xBCr Notizen"));
        // Reading an unusual encoding leaves no trace in the findings: the decoded document is as
        // good as the original.
        QCOMPARE(Describe(CPadChecker::Check(pad, kPadUrl, kCategory, kToday)), QStringList());
    }

    void errorsComeFirst()
    {
        QString text = kGoodPad;
        // The e-mail address comes before the download address in the document. Findings in
        // document order would start with the warning, so the expected order proves that they are
        // sorted by severity.
        text.replace("author@quill.example.com", "author");
        text.replace("http://example.com/quill.zip", "ftp://example.com/quill.zip");
        const std::vector<CPadFinding> findings = CPadChecker::Check(text.toUtf8(), kPadUrl, kCategory, kToday);
        QCOMPARE(findings.size(), size_t(2));
        QCOMPARE(findings[0].severity, CPadFinding::error);
        QCOMPARE(findings[0].field, QString(PadPath::PrimaryDownloadUrl));
        QCOMPARE(findings[1].severity, CPadFinding::warning);
        QCOMPARE(findings[1].field, QString(PadPath::AuthorEmail));
    }

    // "Fill from PAD" takes Author_Email, or Contact_Email when that is empty, and the class.
    void fillFromPad_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("categoryClass");
        QTest::newRow("author") << "generator-3.11.xml"
                                << "maggie@harbourlight.example"
                                << "Home & Hobby::Personal Interest";
        // This sample leaves its author address empty, so the address returned has to come from
        // Contact_Email.
        QTest::newRow("empty author, contact") << "pad-4.0.xml"
                                               << "pad@kestrelbyte.example"
                                               << "Graphic Apps::Gallery & Cataloging Tools";
    }
    void fillFromPad()
    {
        QFETCH(QString, file);
        QFETCH(QString, email);
        QFETCH(QString, categoryClass);
        CPadFile pad;
        QVERIFY(pad.Read(ReadSample(file)));
        QCOMPARE(pad.GetEmail(), email);
        QCOMPARE(pad.GetCategoryClass(), categoryClass);
    }

    // A hostile file is refused with one finding before it can take much time or memory; a file
    // just within each limit still reads.
    void boundedReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("finding"); // empty: read, and the field "a" holds "A & B"
        const QString head = QStringLiteral("<?xml version=\"1.0\"?>\n<XML_DIZ_INFO>");
        // One named and one numeric reference. A document that is accepted must still have them
        // decoded, so the field "a" reads "A & B".
        const QString tail = QStringLiteral("<a>A &amp; &#x42;</a></XML_DIZ_INFO>");
        // The root is a level too, so nested(99) is 100 levels deep. The tail's own element sits
        // at the second level and does not add to the depth.
        const auto nested = [&](int levels) {
            return head + QStringLiteral("<n>").repeated(levels) + QStringLiteral("</n>").repeated(levels) + tail;
        };
        // A root tag of `length` characters with `attributes` attributes, the first one long.
        const auto tag = [&](qsizetype length, int attributes) {
            QString open = QStringLiteral("<XML_DIZ_INFO");
            for (int i = 1; i < attributes; ++i)
                open += QStringLiteral(" a%1=\"\"").arg(i);
            open += QStringLiteral(" a0=\"\">");
            // Inserts the padding before the last two characters, the closing quote and ">", so it
            // lands in the value of a0 and the tag becomes exactly `length` long. The length must
            // not be below what the attributes need: 257 of them take 1960 characters, well under
            // the 4000 used.
            open.insert(open.size() - 2, QString(length - open.size(), QLatin1Char('x')));
            return QStringLiteral("<?xml version=\"1.0\"?>\n") + open + tail;
        };
        QTest::newRow("DTD") << QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE XML_DIZ_INFO [<!ENTITY e "
                                               "\"x\">]>\n<XML_DIZ_INFO><a>&e;</a></XML_DIZ_INFO>")
                             << "at line 2, column 1: it declares a DTD (<!DOCTYPE>), which a PAD file does not have.";
        // The same characters inside a comment declare nothing, so a plain search for "<!DOCTYPE"
        // would wrongly refuse this document.
        QTest::newRow("DTD in a comment") << head + QStringLiteral("<!-- <!DOCTYPE x> -->") + tail << "";
        QTest::newRow("100 deep") << nested(CPadFile::kMaxDepth - 1) << "";
        // The root and 100 nested elements make 101 levels. The column is the end of the tag that
        // goes too far: 14 characters of root tag plus 100 times 3.
        QTest::newRow("101 deep") << nested(CPadFile::kMaxDepth)
                                  << "at line 2, column 314: its elements are nested more than 100 deep.";
        QTest::newRow("50000 elements") << head + QStringLiteral("<e/>").repeated(CPadFile::kMaxElements - 2) + tail
                                        << "";
        // 49999 empty elements, the root and "a" make 50001. The limit is passed at "<a>", which
        // ends at column 14 + 49999 * 4 + 3 = 200013.
        QTest::newRow("50001 elements") << head + QStringLiteral("<e/>").repeated(CPadFile::kMaxElements - 1) + tail
                                        << "at line 2, column 200013: it holds more than 50000 elements.";
        QTest::newRow("65536-character tag") << tag(CPadFile::kMaxTagLength, 1) << "";
        QTest::newRow("65537-character tag")
            << tag(CPadFile::kMaxTagLength + 1, 1) << "at line 2, column 1: a tag is longer than 65536 characters.";
        // Fills the quoted value with ">", "=" and single quotes. A scan that ended the tag at the
        // first ">" would find it short, and one that counted each "=" would report too many
        // attributes instead. The replacement adds characters, so the tag stays over the limit.
        QTest::newRow("\">\" and \"=\" inside a long tag's quotes")
            << tag(CPadFile::kMaxTagLength + 1, 1).replace(QStringLiteral("xxx"), QStringLiteral("x>=\'"))
            << "at line 2, column 1: a tag is longer than 65536 characters.";
        QTest::newRow("256 attributes") << tag(4000, CPadFile::kMaxAttributes) << "";
        QTest::newRow("257 attributes") << tag(4000, CPadFile::kMaxAttributes + 1)
                                        << "at line 2, column 1: a tag has more than 256 attributes.";
    }
    void boundedReading()
    {
        QFETCH(QString, text);
        QFETCH(QString, finding);
        CPadFile pad;
        const bool read = pad.Read(text.toUtf8());
        // Address, category and date are left empty because only the reading is under test.
        // Accepted documents lack the required fields, so their findings are not looked at.
        const std::vector<CPadFinding> findings = CPadChecker::Check(pad, QString(), QString(), QDate());
        if (finding.isEmpty()) {
            QVERIFY2(read, qPrintable(pad.GetErrorText()));
            QCOMPARE(pad.GetValue("a"), QString("A & B"));
            return;
        }
        QVERIFY(!read);
        // Being refused for a limit is told apart from being malformed, and the sentence differs
        // as well: "is not read" instead of "is not well-formed XML".
        QVERIFY(pad.IsRefused());
        QVERIFY(pad.GetPaths().isEmpty());
        QCOMPARE(findings.size(), size_t(1));
        QCOMPARE(findings[0].sentence, "The PAD file is not read " + finding);
    }

    // A field with a path longer than anyone reads is not kept; the others are.
    void overlongPathIsNoField()
    {
        // The name alone is exactly at the limit and is kept. Its child "b" adds a slash and a
        // letter, which puts that path two characters over.
        const QString name = QString(CPadFile::kMaxPathLength, QLatin1Char('n'));
        CPadFile pad;
        QVERIFY(pad.Read(
            QStringLiteral("<XML_DIZ_INFO><%1>x</%1><%1><b>y</b></%1><c>z</c></XML_DIZ_INFO>").arg(name).toUtf8()));
        // The overlong path is dropped without making the read fail, and the field after it is
        // still found. The name occurs twice in the document but is listed once, with the text of
        // its first element.
        QCOMPARE(pad.GetPaths(), QStringList({ name, "c" }));
        QCOMPARE(pad.GetValue(name), QString("x"));
    }

    void failedReadHoldsNothing()
    {
        CPadFile pad;
        // Fills the object first, so the failed read that follows has old values to clear. On a
        // fresh object the test would pass without any clearing.
        QVERIFY(pad.Read(kGoodPad.toUtf8()));
        QVERIFY(!pad.Read(kGoodPad.toUtf8().replace("</XML_DIZ_INFO>", "")));
        QVERIFY(pad.HasError());
        QVERIFY(pad.GetPaths().isEmpty());
        QCOMPARE(pad.GetEmail(), QString());
        QVERIFY(!pad.Read(QByteArray()));
        // Empty input gives the one finding for the failed read, not one for each required field.
        QCOMPARE(Describe(CPadChecker::Check(QByteArray(), kPadUrl, kCategory, kToday)).size(), 1);
    }

    void fetchFailureLooksLikeAFinding()
    {
        const CPadFinding finding = CPadFinding::FetchFailure(QStringLiteral("the server answered 404 Not Found"));
        QCOMPARE(finding.severity, CPadFinding::error);
        QCOMPARE(finding.field, QString());
        QCOMPARE(finding.sentence, QStringLiteral("The PAD cannot be fetched: the server answered 404 Not Found."));
        // A reason that already ends in a full stop does not get a second one.
        QCOMPARE(CPadFinding::FetchFailure(QStringLiteral("no such host.")).sentence,
            QStringLiteral("The PAD cannot be fetched: no such host."));
    }

    void standardCategoriesAreTheListedOnes()
    {
        // Read from the source directory, so the compiled list is compared with the text file it
        // has to agree with, in the same order. Lines are split at "\n" alone, so a copy saved
        // with CR LF would keep the "\r" in the names and fail.
        QFile file(QStringLiteral(QUELLIX_PAD_SOURCE_DIR "/pad-categories.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        // Fixes the number of categories, so a list shortened in both places at once is still
        // noticed.
        QCOMPARE(lines.size(), 155);
        QCOMPARE(CStandardCategories::GetAll(), lines);
        for (const QString& line : lines)
            QVERIFY2(CStandardCategories::IsStandard(line), qPrintable(line));
    }

    void notStandard_data()
    {
        QTest::addColumn<QString>("name");
        // IsStandard() takes the exact name: other letter case, a leading blank or the group alone
        // are refused. Recognising a name in the wrong case is left to the checker.
        QTest::newRow("letter case") << "business::other";
        QTest::newRow("padded") << " Business::Other";
        QTest::newRow("group only") << "Business";
        QTest::newRow("empty") << "";
    }
    void notStandard()
    {
        QFETCH(QString, name);
        QVERIFY(!CStandardCategories::IsStandard(name));
    }
};

// None of these tests needs a window, so a QCoreApplication is enough. The include below brings in
// the meta-object code for the Q_OBJECT class defined in this .cpp file.
QTEST_GUILESS_MAIN(tst_PadChecker)
#include "tst_PadChecker.moc"
