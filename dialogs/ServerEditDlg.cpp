/*
 * Edits one server description in a small form of fixed size. The constructor copies the
 * description into the fields; accept gathers them into a second description, lets
 * CheckDescription judge it, and assigns it to the caller's object only when nothing is refused. A
 * cancelled or refused edit therefore leaves that object as it was. The object is held by
 * reference and must outlive the dialog.
 */
#include "dialogs/ServerEditDlg.h"

#include "resources/ResourceIds.h"
#include "storage/ServerEntry.h"
#include "submission/RequestMethod.h"
#include "widgets/DialogUnits.h"
#include "widgets/MessageBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Either character alone counts, so "\n", "\r" and "\r\n" are all found.
bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

CServerEditDlg::CServerEditDlg(CServerDescription& server, const CRequestMethodSet& methods, int mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_server(server)
    , m_methods(methods)
{
    setWindowTitle(
        mode == ModeAdd ? QStringLiteral("Add New Server Description") : QStringLiteral("Modify Server Description"));
    setFixedSize(DialogUnits::ToPixels(font(), 167, 134));

    int y = 7;
    // Places one label and its field and moves y down by 16, so the order of the calls is the
    // order on screen. The six fields start at 7, 23, 39, 55, 71 and 87; the last ends at 99,
    // above the buttons at 112. Another row would need a taller dialog and lower buttons.
    auto row = [this, &y](const QString& label, auto* field, int id) {
        DialogUnits::PlaceControl(new QLabel(label, this), 0, 7, y + 2, 70, 8);
        DialogUnits::PlaceControl(field, id, 80, y, 80, 12);
        y += 16;
        return field;
    };
    m_pScriptUrl = row(QStringLiteral("Script URL"), new QLineEdit(this), Ids::IDC_SCRIPT_URL);
    m_pMethod = row(QStringLiteral("Request type"), new QComboBox(this), Ids::IDC_REQUEST_TYPE);
    m_pPadVar = row(QStringLiteral("PAD variable"), new QLineEdit(this), Ids::IDC_PAD_VAR);
    m_pCategoryVar = row(QStringLiteral("Category variable"), new QLineEdit(this), Ids::IDC_CATEGORY_VAR);
    m_pEmailVar = row(QStringLiteral("E-mail variable"), new QLineEdit(this), Ids::IDC_EMAIL_VAR);
    m_pSought = row(QStringLiteral("Success substring"), new QLineEdit(this), Ids::IDC_SOUGHT);

    auto* ok = DialogUnits::PlaceControl(new QPushButton(QStringLiteral("Ok"), this), Ids::IDC_OK, 27, 112, 50, 14);
    ok->setDefault(true);
    auto* cancel = DialogUnits::PlaceControl(
        new QPushButton(QStringLiteral("Cancel"), this), Ids::IDC_CANCEL_BUTTON, 90, 112, 50, 14);
    connect(ok, &QPushButton::clicked, this, &CServerEditDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CServerEditDlg::reject);

    m_pScriptUrl->setText(m_server.m_strScriptUrl);
    // The method is matched by comparing the method objects, not their names. If none matches, the
    // first one stays selected.
    int selected = 0;
    for (std::int32_t i = 0; i < m_methods.GetCount(); ++i) {
        m_pMethod->addItem(m_methods.GetAt(i)->GetName());
        if (m_methods.GetAt(i) == m_server.m_pMethod)
            selected = i;
    }
    // Without methods nothing is selected; accept then stores a null method, which
    // CheckDescription refuses.
    m_pMethod->setCurrentIndex(m_methods.GetCount() > 0 ? selected : -1);
    m_pPadVar->setText(m_server.m_strPadVar);
    m_pCategoryVar->setText(m_server.m_strCategoryVar);
    m_pEmailVar->setText(m_server.m_strEmailVar);
    m_pSought->setText(m_server.m_strSought);
}

// Returns the first refusal it meets, so the order of the tests matters: the empty texts go first,
// which lets the later test take the first character of the script URL. A PAD variable "a|b" is
// refused by name, while the same text as success substring passes the "|" rule.
QString CServerEditDlg::CheckDescription(const CServerDescription& server)
{
    const std::pair<QString, QString> named[] = {
        { QStringLiteral("Script URL"), server.m_strScriptUrl },
        { QStringLiteral("PAD variable"), server.m_strPadVar },
        { QStringLiteral("Category variable"), server.m_strCategoryVar },
        { QStringLiteral("E-mail variable"), server.m_strEmailVar },
    };
    for (const auto& [name, text] : named) {
        if (text.isEmpty())
            return QStringLiteral("%1 can not be empty.").arg(name);
    }
    if (!server.m_pMethod)
        return QStringLiteral("Request type can not be empty.");
    // servers.dat keeps one description per line with its fields separated by "|"; only the
    // last field may hold "|".
    for (const auto& [name, text] : named) {
        if (text.contains(QLatin1Char('|')) || HasLineBreak(text))
            return QStringLiteral("%1 can not contain \"|\" or a line break.").arg(name);
    }
    if (HasLineBreak(server.m_strSought))
        return QStringLiteral("Success substring can not contain a line break.");
    // The line is read back trimmed: blanks at its two ends would be lost.
    if (server.m_strScriptUrl.front().isSpace())
        return QStringLiteral("Script URL can not begin with a blank.");
    // back() needs a text that is not empty, and this field may be empty.
    if (!server.m_strSought.isEmpty() && server.m_strSought.back().isSpace())
        return QStringLiteral("Success substring can not end with a blank.");
    // The storage's own test has the last word, for whatever the rules above let through.
    if (!IsStorableServerEntry(server))
        return QStringLiteral("This server description can not be stored.");
    return QString();
}

void CServerEditDlg::accept()
{
    // Starting from a copy keeps the value of any member that has no field in this form.
    CServerDescription edited(m_server);
    edited.m_strScriptUrl = m_pScriptUrl->text();
    const int method = m_pMethod->currentIndex();
    // The items were added in the order of the set, so the box's index is also the method's.
    edited.m_pMethod = method >= 0 ? m_methods.GetAt(method) : nullptr;
    edited.m_strPadVar = m_pPadVar->text();
    edited.m_strCategoryVar = m_pCategoryVar->text();
    edited.m_strEmailVar = m_pEmailVar->text();
    edited.m_strSought = m_pSought->text();

    const QString refusal = CheckDescription(edited);
    if (!refusal.isEmpty()) {
        // The dialog stays open with the text as typed, so the user can correct it.
        CMessageBox::Information(this, refusal);
        return;
    }
    m_server = edited;
    QDialog::accept();
}
