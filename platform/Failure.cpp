/*
 * Converts the message to UTF-8 once, so what() only returns a pointer.
 */
#include "platform/Failure.h"

CFailure::CFailure(QString message)
    : m_strMessage(std::move(message))
    , m_utf8(m_strMessage.toStdString())
{
}
