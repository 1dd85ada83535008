#include "storage/EventLog.h"

// Written in full by the event-log work; this keeps the build whole until then.
CEventLog::CEventLog(const QString&) {}
CEventLog::~CEventLog() = default;
void CEventLog::Write(const QString&, bool) {}
bool CEventLog::IsOpen() const { return false; }
QString CEventLog::FormatTimeStamp(const std::tm&) { return {}; }
QByteArray CEventLog::FormatLine(const QString&, const QString&, bool) { return {}; }
