/*
 * Keeps the built-in sites as constant UTF-16 texts and hands them out as a fresh QStringList.
 * Each text packs one site into six fields: script address, request method, the names of the PAD,
 * category and email variables, and the text sought in the answer; entry 2, for one, has GET as
 * its method and "successfully" as its sought text. Nothing here splits or checks a text, so a
 * slip in a field goes on to the caller as it stands. The table is constant and the function keeps
 * nothing between calls, so calls need no set-up and no order.
 */
#include "data/BuiltInServers.h"

namespace {

// Ends with an empty text, so the list can be walked without a count.
const char16_t* const g_pszEntries[] = {
    u"http://www.softharbor.example/padsubmit.html|POST|padurl|padcat|email|Successfully", // 1
    u"http://www.bytemeadow.example/addpad.php|GET|padurl|padcat|email|successfully", // 2
    u"http://www.appgrove.example/addpad.php|GET|padurl|padcat|email|successfully", // 3
    u"http://www.filecrate.example/addpad.php|GET|padurl|padcat|email|successfully", // 4
    u"http://www.sharewarelane.example/addpad.php|GET|padurl|padcat|email|successfully", // 5
    u"http://www.progdepot.example/addpad.php|GET|padurl|padcat|email|successfully", // 6
    u"http://www.utilityhub.example/addpad.php|GET|padurl|padcat|email|successfully", // 7
    u"http://www.freeloft.example/addpad.php|GET|padurl|padcat|email|successfully", // 8
    u"http://www.codebarn.example/addpad.php|GET|padurl|padcat|email|successfully", // 9
    u"http://www.toolshelf.example/addpad.php|GET|padurl|padcat|email|successfully", // 10
    u"http://www.downloadnest.example/addpad.php|GET|padurl|padcat|email|successfully", // 11
    u"http://www.pixelpantry.example/addpad.php|GET|padurl|padcat|email|successfully", // 12
    u"http://www.setupstation.example/addpad.php|GET|padurl|padcat|email|successfully", // 13
    u"http://www.trialzone.example/addpad.php|GET|padurl|padcat|email|successfully", // 14
    u"http://www.appquarry.example/addpad.php|GET|padurl|padcat|email|successfully", // 15
    u"http://www.softcanyon.example/pad/addpad.php|GET|padurl|padcat|email|successfully", // 16
    u"http://www.binarybay.example/addpad.php|GET|padurl|padcat|email|successfully", // 17
    u"http://www.installtown.example/addpad.php|GET|padurl|padcat|email|successfully", // 18
    u"http://www.gadgetware.example/addpad.php|GET|padurl|padcat|email|successfully", // 19
    u"http://www.softmarket.example/downloads/addpad.php|GET|padurl|padcat|email|successfully", // 20
    u"http://www.programplaza.example/addpad.php|GET|padurl|padcat|email|successfully", // 21
    u"http://www.appstall.example/store/addpad.php|GET|padurl|padcat|email|successfully", // 22
    u"http://www.filefjord.example/addpad.php|GET|padurl|padcat|email|successfully", // 23
    u"http://www.padcentral.example/padsite/addpad.php|GET|padurl|padcat|email|successfully", // 24
    u"http://www.wareriver.example/pad/addpad.php|GET|padurl|padcat|email|successfully", // 25
    u"http://www.deskapps.example/software/pad/addpad.php|GET|padurl|padcat|email|successfully", // 26
    u"http://www.zipmeadow.example/addpad.php|GET|padurl|padcat|email|successfully", // 27
    // 28 is the site of 5 again, spelt without "www.": both stay, and a run visits both.
    u"http://sharewarelane.example/addpad.php|GET|padurl|padcat|email|successfully", // 28
    u"http://www.sharebridge.example/addpad.php|GET|padurl|padcat|email|successfully", // 29
    u"http://www.tryitfirst.example/shareware/addpad.php|GET|padurl|padcat|email|successfully", // 30
    u"http://www.softorchard.example/addpad.php|GET|padurl|padcat|email|successfully", // 31
    u"http://www.padproject.example/PADProject/addpad.php|GET|padurl|padcat|email|successfully", // 32
    u"http://www.appcellar.example/addpad.php|GET|padurl|padcat|email|successfully", // 33
    u"http://www.utilitybarn.example/addpad.php|GET|padurl|padcat|email|successfully", // 34
    u"http://www.webplist.example/wplist/addpad.php|GET|padurl|padcat|email|successfully", // 35
    u"http://www.downloadcove.example/addpad.php|GET|padurl|padcat|email|successfully", // 36
    u"http://www.softisland.example/software/addpad.php|GET|padurl|padcat|email|successfully", // 37
    u"http://www.fileattic.example/addpad.php|GET|padurl|padcat|email|successfully", // 38
    u"http://www.swguide.example/SWG/addpad.php|GET|padurl|padcat|email|successfully", // 39
    u"http://www.codemeadow.example/addpad.php|GET|padurl|padcat|email|successfully", // 40
    u"http://www.appharvest.example/addpad.php|GET|padurl|padcat|email|successfully", // 41
    u"http://www.tooltrove.example/addpad.php|GET|padurl|padcat|email|successfully", // 42
    u"http://www.padstation.example/padsite/addpad.php|GET|padurl|padcat|email|successfully", // 43
    u"http://www.freewarefield.example/addpad.php|GET|padurl|padcat|email|successfully", // 44
    u"http://www.programpier.example/software/addpad.php|GET|padurl|padcat|email|successfully", // 45
    u"http://www.bitbazaar.example/addpad.php|GET|padurl|padcat|email|successfully", // 46
    u"http://www.softsummit.example/addpad.php|GET|padurl|padcat|email|successfully", // 47
    u"http://www.fileforest.example/addpad.php|GET|padurl|padcat|email|successfully", // 48
    u"http://www.appvalley.example/addpad.php|GET|padurl|padcat|email|successfully", // 49
    u"http://www.setuphollow.example/addpad.php|GET|padurl|padcat|email|successfully", // 50
    u"http://www.demodock.example/addpad.php|GET|padurl|padcat|email|successfully", // 51
    u"http://www.softstream.example/addpad.php|GET|padurl|padcat|email|successfully", // 52
    u"http://www.wareport.example/addpad.php|GET|padurl|padcat|email|successfully", // 53
    u"http://www.filefoundry.example/addpad.php|GET|padurl|padcat|email|successfully", // 54
    u"http://www.appatlas.example/addpad.php|GET|padurl|padcat|email|successfully", // 55
    u"http://www.utilitycove.example/addpad.php|GET|padurl|padcat|email|successfully", // 56
    u"http://www.softkiosk.example/addpad.php|GET|padurl|padcat|email|successfully", // 57
    u"http://www.downloadden.example/addpad.php|GET|padurl|padcat|email|successfully", // 58
    u"http://www.progpatch.example/addpad.php|GET|padurl|padcat|email|successfully", // 59
    u"http://www.appterrace.example/addpad.php|GET|padurl|padcat|email|successfully", // 60
    u"",
};

} // namespace

// Copies the table from top to bottom, so the number written after an entry is its index in the
// result plus one: entry 28 comes out at index 27. Nothing is sorted, merged or dropped, which is
// why both spellings of one site arrive as two elements. A new site belongs before the closing
// empty text, with five bars between its six fields; anywhere but after entry 60 it shifts the
// index of those behind it. The count given in the header has to follow by hand, as no code here
// checks it.
QStringList CBuiltInServers::GetEntries()
{
    // Built anew in each call, so a caller may change its list without touching the table or what
    // the next call returns.
    QStringList entries;
    // entry steps through the pointers, *entry is one text and **entry its first character. The
    // loop ends at the first text that starts with the terminating zero, so an empty text in place
    // of entry 3 would end the list after two. The last element must stay: without it the loop
    // would read past the end of the array. A null pointer cannot take its place, because the test
    // reads through the pointer before it has a value to compare.
    for (const char16_t* const* entry = g_pszEntries; **entry != u'\0'; ++entry)
        entries.append(QString::fromUtf16(*entry));
    return entries;
}
