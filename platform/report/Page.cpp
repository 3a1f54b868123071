/*
 * Keeps one copy of each distinct font for page items to point to, and works on built pages:
 * collecting texts, writing page totals, ordering copies. Both FontRef constructors take their
 * pointer from sharedFont, so equal fonts have equal pointers.
 */
#include "platform/report/Page.h"

#include <deque>
#include <mutex>

namespace reportkit {

namespace {

// One lock covers search and insertion; otherwise two threads could each add the same font, and
// same() would fail for equal fonts.
const Font* sharedFont(const Font& font)
{
    static std::mutex lock;
    static std::deque<Font> fonts;  // copies stay where they are as others join
    const std::lock_guard<std::mutex> held(lock);
    for (const Font& f : fonts)
        if (f == font)
            return &f;
    return &fonts.emplace_back(font);
}

} // namespace

FontRef::FontRef()
{
    // Every item starts with it: found once.
    static const Font* const plain = sharedFont(Font());
    font_ = plain;
}

FontRef::FontRef(const Font& font) : font_(sharedFont(font)) {}

QStringList Page::texts() const
{
    QStringList out;
    for (const Item& item : items)
        if (item.kind == Item::Kind::Text)
            out << item.text;
    return out;
}

// The range is clamped before it is counted: -1 to 9 in a list of 4 pages means 0 to 3, so the
// total is "4".
void PageList::fillPageTotals(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, size() - 1);
    const QString total = QString::number(std::max(0, last - first + 1));
    for (int i = first; i <= last; ++i)
        for (Item& item : pages[size_t(i)].items)
            if (item.kind == Item::Kind::Text && item.text.contains(PageTotalMark))
                item.text.replace(PageTotalMark, total);
}

std::vector<int> printOrder(int pageCount, int copies, bool collate)
{
    std::vector<int> order;
    // Leaves before reserve, where a negative count cast to size_t would become huge.
    if (pageCount <= 0 || copies <= 0)
        return order;
    order.reserve(size_t(pageCount) * size_t(copies));
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (int p = 0; p < pageCount; ++p)
                order.push_back(p);
    } else {
        for (int p = 0; p < pageCount; ++p)
            for (int c = 0; c < copies; ++c)
                order.push_back(p);
    }
    return order;
}

} // namespace reportkit
