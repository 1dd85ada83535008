#pragma once

#include "submission/RequestMethodSet.h"

class CRequestMethod;

// The program's pair of request methods, GET at index 0 and POST at index 1, owned by this object
// and deleted with it (or earlier, by DeleteAll). Copies of Set() share the two methods.
class CStandardMethods {
public:
    CStandardMethods();
    ~CStandardMethods();
    CStandardMethods(const CStandardMethods&) = delete;
    CStandardMethods& operator=(const CStandardMethods&) = delete;

    const CRequestMethodSet& Set() const { return m_set; }
    CRequestMethod* Get() const { return m_set.GetAt(0); }
    CRequestMethod* Post() const { return m_set.GetAt(1); }
    // Deletes the two methods now; no description may use them afterwards.
    void DeleteAll() { m_set.DeleteAll(); }

private:
    CRequestMethodSet m_set;
};
