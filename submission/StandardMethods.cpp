/*
 * Creates the GET and POST methods in index order and deletes them at destruction.
 */
#include "submission/StandardMethods.h"

#include "submission/GetMethod.h"
#include "submission/PostMethod.h"

CStandardMethods::CStandardMethods()
{
    m_set.Add(new CGetMethod);
    m_set.Add(new CPostMethod);
}

CStandardMethods::~CStandardMethods()
{
    m_set.DeleteAll();
}
