#include "platform/DataDirRule.h"

QString ChooseDataDir(const CDataDirFacts& facts)
{
    if (!facts.commandLineDir.isEmpty())
        return facts.commandLineDir;
    if (!facts.environmentDir.isEmpty())
        return facts.environmentDir;
    if (facts.programDirWritable || facts.userDataDir.isEmpty())
        return facts.programDir;
    return facts.userDataDir;
}
