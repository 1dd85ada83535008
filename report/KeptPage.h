#pragma once

#include <QByteArray>
#include <QStringView>

#include <vector>

// A site's answer page as the record keeps it (pages/NNN.html), made inert for whoever opens it
// from report.html in a browser: it reads as the site wrote it, but asks the network for nothing
// and goes nowhere by itself.
//
// The page is the body element as the engine wrote it out. It is kept behind a head of our own
// (a charset and a Content-Security-Policy that allows no script, no remote load, no frame, no
// form and no base change), and every http-equiv attribute of a meta tag in it is renamed to
// data-http-equiv: a policy does not stop <meta http-equiv="refresh">.
namespace KeptPage {

// The bytes every kept page starts with.
QByteArray Head();

// Where each http-equiv attribute name of a <meta> tag starts in `page`, in order, in time linear
// in the page. So that none is missed, whatever context a tag stands in, every "http-equiv" after
// the first "<meta" that stands as an attribute name would (after white space, "/" or a quote,
// before white space, "/", "=", ">" or the end) counts; a text that spells one out that way is
// changed too.
std::vector<qsizetype> HttpEquivNames(QStringView page);

// What goes in front of each of them.
inline constexpr char kNeutralPrefix[] = "data-";

} // namespace KeptPage
