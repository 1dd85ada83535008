/*
 * Asks for one text, the place of a server list, typed or picked in a file dialog. OK is enabled
 * only while the trimmed text is not empty, and GetSource() returns the same trimmed text, so
 * pressing OK yields a source that is not empty. Whether a file or a server is really there is not
 * tested here.
 */
#include "dialogs/UpdateSourceDlg.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CUpdateSourceDlg::CUpdateSourceDlg(QWidget* parent)
    : QDialog(parent)
    , m_pSource(new QLineEdit(this))
{
    setObjectName(QStringLiteral("updateSource"));
    setWindowTitle(QStringLiteral("Update servers database"));

    auto* label = new QLabel(QStringLiteral("Server list (a file, or an http or https address):"), this);
    label->setBuddy(m_pSource);
    m_pSource->setObjectName(QStringLiteral("source"));
    m_pSource->setPlaceholderText(QStringLiteral("https://www.example/servers.txt"));
    m_pSource->setMinimumWidth(fontMetrics().averageCharWidth() * 50);

    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    browse->setObjectName(QStringLiteral("browse"));
    // A button in a QDialog is auto-default otherwise, and Enter in the line could then open the
    // file dialog instead of pressing OK.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CUpdateSourceDlg::OnBrowse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // The line starts empty and textChanged has not fired yet. Later it also fires for SetSource()
    // and OnBrowse(), which keeps OK in step.
    ok->setEnabled(false);
    connect(m_pSource, &QLineEdit::textChanged, ok,
        [ok](const QString& text) { ok->setEnabled(!text.trimmed().isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(m_pSource, 1);
    row->addWidget(browse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addWidget(buttons);
    setFixedHeight(sizeHint().height());
}

QString CUpdateSourceDlg::GetSource() const
{
    return m_pSource->text().trimmed();
}

void CUpdateSourceDlg::SetSource(const QString& source)
{
    m_pSource->setText(source);
}

void CUpdateSourceDlg::OnBrowse()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Server list"), QString(), QStringLiteral("Server lists (*.dat *.txt);;All files (*)"));
    // A cancelled file dialog returns an empty name, and the typed text then stays.
    if (!file.isEmpty())
        m_pSource->setText(file);
}
