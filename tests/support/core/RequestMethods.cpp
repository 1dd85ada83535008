/*
 * Adds the two methods in the order their accessors index them; DeleteAll() frees them.
 */
#include "support/core/RequestMethods.h"

#include "submission/GetMethod.h"
#include "submission/PostMethod.h"

RequestMethods::RequestMethods()
{
    m_set.Add(new CGetMethod);
    m_set.Add(new CPostMethod);
}

RequestMethods::~RequestMethods()
{
    m_set.DeleteAll();
}
