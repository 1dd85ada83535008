#pragma once

#include <QIcon>
#include <QString>

#include <cstdint>

// One item of a CMenuXP: its command, text (a tab separates a right-aligned part) and 16 x 16 icon.
class CMenuXPEntry {
public:
    static constexpr std::uint32_t Signature = 0x0505A0A0;

    // A separator.
    CMenuXPEntry();
    CMenuXPEntry(std::uint32_t commandId, const QString& text, const QIcon& icon = QIcon());
    // The icon is loaded from icon resource `iconId`.
    CMenuXPEntry(std::uint32_t commandId, const QString& text, int iconId);

    std::uint32_t m_dwSignature = Signature;
    std::uint32_t m_nCommandId = 0;
    bool m_bSeparator = false;
    QString m_strText;
    QIcon m_hIcon;
    int m_nIconSize = 16;
};
