/*
 * Fixes caption, icon and buttons per kind; the braces fill CMessage's fields in declaration
 * order, so that order matters.
 */
#include "platform/Message.h"

CMessage CMessage::Information(const QString& text)
{
    return { text, QStringLiteral("Information"), IconInformation, Ok };
}

CMessage CMessage::Confirmation(const QString& text)
{
    return { text, QStringLiteral("Confirmation"), IconInformation, YesNo };
}

CMessage CMessage::Error(const QString& text)
{
    return { text, QStringLiteral("Error"), IconError, Ok };
}
