/*
 * Parses HTML with gumbo, optionally narrows it to the body element, and collects the text of
 * text, whitespace and CDATA nodes depth-first while skipping script and style subtrees.
 * removeHtmlString makes two passes, the second over the text of the first. The day helper works
 * from the local calendar date.
 */
#include "app/controls/notices/small_helpers.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>

#include <gumbo.h>

#include <string>

namespace {

void collectText(const GumboNode *node, std::string &out)
{
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE
        || node->type == GUMBO_NODE_CDATA) {
        out += node->v.text.text;
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
        return;
    // Script and style contents are dropped along with their whole subtrees.
    if (node->type == GUMBO_NODE_ELEMENT
        && (node->v.element.tag == GUMBO_TAG_SCRIPT || node->v.element.tag == GUMBO_TAG_STYLE))
        return;
    const GumboVector &children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                    : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        collectText(static_cast<const GumboNode *>(children.data[i]), out);
}

const GumboNode *findBody(const GumboNode *node)
{
    if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_BODY)
        return node;
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
        return nullptr;
    const GumboVector &children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                    : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        if (const GumboNode *b = findBody(static_cast<const GumboNode *>(children.data[i])))
            return b;
    return nullptr;
}

std::string textOf(const std::string &html, bool bodyOnly)
{
    // gumbo builds a full html, head and body tree even from a bare fragment, so the body search
    // also succeeds for fragments.
    GumboOutput *doc = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    std::string out;
    const GumboNode *root = doc->document;
    if (bodyOnly)
        if (const GumboNode *body = findBody(root))
            root = body;
    collectText(root, out);
    // The output tree is freed before returning; the collected text has already been copied into
    // out.
    gumbo_destroy_output(&kGumboDefaultOptions, doc);
    return out;
}

} // namespace

namespace CommonUtils {
QString removeHtmlString(const QString &html)
{
    // For example, "&lt;b&gt;hi&lt;/b&gt;" becomes "<b>hi</b>" after the first pass and "hi" after
    // the second.
    const std::string first = textOf(html.toStdString(), true);
    return QString::fromStdString(textOf(first, false));
}
} // namespace CommonUtils

namespace TimeMachineUtil {
std::int64_t getTimestampLatest(int n)
{
    // A negative n counts back, so -1 gives the start of yesterday in local time.
    return QDate::currentDate().addDays(n).startOfDay().toMSecsSinceEpoch();
}
} // namespace TimeMachineUtil
