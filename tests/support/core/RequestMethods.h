#pragma once

#include "submission/RequestMethodSet.h"

class CRequestMethod;

// The main window's pair of request methods for a test: GET at index 0, POST at index 1, deleted
// with the object.
class RequestMethods
{
public:
    RequestMethods();
    ~RequestMethods();
    RequestMethods(const RequestMethods&) = delete;
    RequestMethods& operator=(const RequestMethods&) = delete;

    const CRequestMethodSet& Set() const { return m_set; }
    CRequestMethod* Get() const { return m_set.GetAt(0); }
    CRequestMethod* Post() const { return m_set.GetAt(1); }

private:
    CRequestMethodSet m_set;
};
