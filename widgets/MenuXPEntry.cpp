/*
 * Fills in entries; the constructor taking an icon id loads that icon and delegates to the one
 * taking a QIcon.
 */
#include "widgets/MenuXPEntry.h"

#include "resources/Artwork.h"

// Id, text and icon keep their empty defaults.
CMenuXPEntry::CMenuXPEntry()
    : m_bSeparator(true)
{
}

CMenuXPEntry::CMenuXPEntry(std::uint32_t commandId, const QString& text, const QIcon& icon)
    : m_nCommandId(commandId)
    , m_strText(text)
    , m_hIcon(icon)
{
}

CMenuXPEntry::CMenuXPEntry(std::uint32_t commandId, const QString& text, int iconId)
    : CMenuXPEntry(commandId, text, LoadIconResource(iconId))
{
}
