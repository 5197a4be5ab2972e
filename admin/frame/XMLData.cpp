/*
 * Parses a reply as XML and lets a caller walk its elements and read their fields as text, dates
 * or numbers. The position is a stack of cursors kept beside the parsed document: OpenList starts
 * it afresh, OpenChildren goes one level deeper, and Next moves along the top level and drops it
 * at its end. The Get methods read direct children of the element under the top cursor, and give
 * an empty text, or "0" for a number, when there is none.
 */
#include "admin/frame/XMLData.h"

#include "admin/frame/Conversions.h"
#include "admin/frame/TextRoutines.h"

#include <pugixml.hpp>

#include <cstring>
#include <vector>

namespace arkadmin {

namespace {

bool hasName(const pugi::xml_node& node, std::string_view name)
{
    return node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

// Appends what pugixml prints to a string it holds by reference, so the string must outlive the
// writer.
class StringWriter final : public pugi::xml_writer
{
public:
    explicit StringWriter(std::string& out) : m_out(out) {}
    void write(const void* data, size_t size) override { m_out.append(static_cast<const char*>(data), size); }

private:
    std::string& m_out;
};

} // namespace

// One level of the walk. It moves among siblings only and never descends; OpenChildren adds
// another cursor for that.
struct TXMLData::Cursor
{
    pugi::xml_node root;    // the walk stays below this node
    pugi::xml_node current; // null while the cursor stands on nothing
    std::string tag;        // only elements of this name are visited, when filtered
    bool filtered = false;

    bool accepts(const pugi::xml_node& node) const
    {
        return node.type() == pugi::node_element && (!filtered || hasName(node, tag));
    }
    // Returns the given node itself if it is accepted, otherwise the next accepted sibling, or a
    // null node when there is none.
    pugi::xml_node firstFrom(pugi::xml_node node) const
    {
        while (node && !accepts(node))
            node = node.next_sibling();
        return node;
    }
};

// The cursors hold handles into the document, so both are kept together and last equally long. A
// pointer from current() does not survive a push or pop on the vector.
struct TXMLData::Document
{
    pugi::xml_document document;
    std::vector<Cursor> cursors; // last = current

    Cursor* current() { return cursors.empty() ? nullptr : &cursors.back(); }
    const Cursor* current() const { return cursors.empty() ? nullptr : &cursors.back(); }
    // Gives a null node both for an empty stack and for a cursor that stands on nothing, so
    // callers need a single test.
    pugi::xml_node currentElement() const
    {
        const Cursor* cursor = current();
        return cursor == nullptr ? pugi::xml_node() : cursor->current;
    }
};

std::string removeLineSeparators(std::string_view text)
{
    std::string cleaned(text);
    // Removing one pair can make a new one from the blank before it and the character after it, so each search
    // goes on from one character before the last removal.
    size_t from = 0;
    // With two blanks followed by two backslashes, the pair at 1 goes first; the search resumes at
    // 0, finds the pair formed there and leaves an empty text.
    while ((from = cleaned.find(" \\", from)) != std::string::npos) {
        cleaned.erase(from, 2);
        from = from > 0 ? from - 1 : 0;
    }
    return cleaned;
}

TXMLData::TXMLData(std::string_view text) : m_document(std::make_unique<Document>())
{
    const std::string cleaned = removeLineSeparators(text);
    // load_buffer parses a copy of its own, so the local string may go when the constructor ends.
    const pugi::xml_parse_result result =
        m_document->document.load_buffer(cleaned.data(), cleaned.size(), pugi::parse_default, pugi::encoding_auto);
    m_valid = result && m_document->document.document_element();
    if (!m_valid)
        m_errorText = std::string(kParseErrorText);
}

// Defined here because unique_ptr can delete a Document only where the type is complete.
TXMLData::~TXMLData() = default;

// Returns the number of matching elements at any depth, while the cursor visits only those
// directly below the document element. With a count above 0 the cursor can therefore stand on
// nothing, which AtElement tells. A count of 0 leaves no list open.
int TXMLData::OpenList(std::string_view tagName)
{
    CloseAll();
    const pugi::xml_node root = m_document->document.document_element();
    if (!m_valid || !root)
        return 0;

    // Every element of the tag in the document, the document element included; walked without recursion, as a
    // reply's depth is the sender's choice.
    int count = 0;
    std::vector<pugi::xml_node> pending{root};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        if (hasName(node, tagName))
            ++count;
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            if (child.type() == pugi::node_element)
                pending.push_back(child);
    }
    if (count < 1)
        return count;

    Cursor cursor{root, {}, std::string(tagName), true};
    cursor.current = cursor.firstFrom(root.first_child());
    m_document->cursors.push_back(std::move(cursor));
    return count;
}

// At the end of a level it closes that level itself, and the cursor below, still on its own
// element, becomes current again. A caller that got false must not call CloseList for the same
// level, as that would close the outer one.
bool TXMLData::Next()
{
    Cursor* cursor = m_document->current();
    if (cursor == nullptr)
        return false;
    if (cursor->current) {
        if (pugi::xml_node next = cursor->firstFrom(cursor->current.next_sibling())) {
            cursor->current = next;
            return true;
        }
    }
    CloseList();
    return false;
}

bool TXMLData::OpenChildren()
{
    // The element is copied out before the push, which may move the cursors in memory.
    const pugi::xml_node element = m_document->currentElement();
    if (!element)
        return false;
    Cursor cursor{element, {}, {}, false};
    cursor.current = cursor.firstFrom(element.first_child());
    // Without child elements nothing is pushed, so after false the caller still stands on the same
    // element and has nothing to close.
    if (!cursor.current)
        return false;
    m_document->cursors.push_back(std::move(cursor));
    return true;
}

void TXMLData::CloseList()
{
    if (!m_document->cursors.empty())
        m_document->cursors.pop_back();
}

void TXMLData::CloseAll()
{
    m_document->cursors.clear();
}

bool TXMLData::AtElement() const
{
    return bool(m_document->currentElement());
}

// Takes the first direct child of that name; later ones of the same name are not reached.
std::string TXMLData::GetText(std::string_view name) const
{
    const pugi::xml_node element = m_document->currentElement();
    if (!element)
        return {};
    pugi::xml_node field = element.first_child();
    while (field && !hasName(field, name))
        field = field.next_sibling();
    if (!field)
        return {};

    // The whole value, each piece as it stands (text around an entity reference keeps its blanks); only the ends of
    // the value are trimmed. A field that holds elements gives their markup.
    std::string value;
    for (pugi::xml_node piece = field.first_child(); piece; piece = piece.next_sibling()) {
        switch (piece.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            value += piece.value();
            break;
        case pugi::node_element: {
            StringWriter writer(value);
            // Raw format adds no indentation or line breaks to the markup.
            piece.print(writer, "", pugi::format_raw);
            break;
        }
        default:
            break;
        }
    }
    return std::string(GenFuncs::trimBlanks(value));
}

// Reads only the first piece of the field, unlike GetText. found is false for a missing field and
// for one without content; if the first piece is an element, found is true but the value is empty,
// as elements have no value of their own.
std::string TXMLData::firstChildValue(std::string_view name, bool& found) const
{
    found = false;
    const pugi::xml_node element = m_document->currentElement();
    if (!element)
        return {};
    pugi::xml_node field = element.first_child();
    while (field && !hasName(field, name))
        field = field.next_sibling();
    if (!field || !field.first_child())
        return {};
    found = true;
    return std::string(GenFuncs::trimBlanks(field.first_child().value()));
}

std::string TXMLData::GetDate(std::string_view name) const
{
    bool found = false;
    const std::string value = firstChildValue(name, found);
    if (!found || value.empty())
        return {};
    return GenFuncs::QNDateToStr(value);
}

// A missing or empty field counts as "0", where GetDate gives an empty text.
std::string TXMLData::GetNumber(std::string_view name) const
{
    bool found = false;
    std::string value = firstChildValue(name, found);
    if (!found || value.empty())
        return "0";
    // The unit and all after it are cut before conversion, so "1024 KB" is passed on as "1024 "
    // with its blank.
    if (const size_t unit = value.find("KB"); unit != std::string::npos)
        value.erase(unit);
    return GenFuncs::groupedNumberText(value);
}

// Only a failed conversion leads to the text, which GetText reads anew and therefore with any unit
// still in place. A missing field gives "0", since GetNumber returns before converting.
std::string TXMLData::GetNumberOrText(std::string_view name) const
{
    try {
        return GetNumber(name);
    } catch (const ConversionError&) {
        return GetText(name);
    }
}

// Falls back in the same way for dates; exceptions other than ConversionError pass through to the
// caller.
std::string TXMLData::GetDateOrText(std::string_view name) const
{
    try {
        return GetDate(name);
    } catch (const ConversionError&) {
        return GetText(name);
    }
}

} // namespace arkadmin
