// TXMLData: the reader of one XML reply of the storage manager (a SHOW command sent with /XML) or of a document the
// console server pushes. It parses the reply text and offers a stack of cursors over elements chosen by tag name,
// with readers for the text, date and number of a child element of the current element:
//
//   TXMLData xml(reply);
//   if (!xml.Valid()) { GenFuncs::ShowErrorBox(xml.ErrorText() + " (XM101)"); return; }
//   if (xml.OpenList("VSETINFO") > 0 && xml.AtElement()) {
//       do { add(xml.GetText("VSET"), xml.GetNumber("SIZE")); } while (xml.Next());
//   }
//
// Cursors nest strictly: OpenList closes them all and opens one over the records (the document element's children
// of that tag); OpenChildren pushes one over the current element's element children; Next at the end, and
// CloseList, pop one. Element names are compared exactly.
//
// Not a general XML library: no attributes, no writing. Threading: one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace arkadmin {

class TXMLData
{
public:
    //! Parses the reply text. The line separators of command output (" \") are removed first.
    explicit TXMLData(std::string_view text);
    ~TXMLData();
    TXMLData(const TXMLData&) = delete;
    TXMLData& operator=(const TXMLData&) = delete;

    //! The text parsed into a document.
    bool Valid() const { return m_valid; }
    //! Why it did not (empty when valid). Callers add their own id in parentheses.
    const std::string& ErrorText() const { return m_errorText; }

    //! The number of TagName elements anywhere in the document. When there is at least one, closes every cursor
    //! and opens one over the document element's children of that tag, standing on the first of them (on none when
    //! the tag occurs only deeper).
    int OpenList(std::string_view tagName);
    //! Moves the current cursor to its next element; at the end the cursor is closed and the result is false.
    bool Next();
    //! Opens a cursor over the element children of the current element, standing on the first. False, and no
    //! cursor opened, when there is none.
    bool OpenChildren();
    //! Closes the current cursor; the one below it becomes current again.
    void CloseList();
    void CloseAll();
    //! The current cursor stands on an element (false after an OpenList whose tag occurs only deeper).
    bool AtElement() const;

    //! The text of the current element's first child element of that name, trimmed at its ends; empty when there
    //! is no such element or no current element.
    std::string GetText(std::string_view name) const;
    //! The same element's text as a storage-manager date, converted to the workstation's date and time text
    //! (GenFuncs::QNDateToStr); empty when absent or empty. A text that is no date throws ConversionError.
    std::string GetDate(std::string_view name) const;
    //! The same element's text as a number ("KB" and what follows cut off), grouped in thousands without
    //! decimals; "0" when absent or empty. A text that is no number throws ConversionError.
    std::string GetNumber(std::string_view name) const;
    //! GetNumber, or the trimmed text when it is no number ("512K" stays "512K").
    std::string GetNumberOrText(std::string_view name) const;
    //! GetDate, or the trimmed text when it is no date.
    std::string GetDateOrText(std::string_view name) const;

    //! The message every parse failure gives.
    static constexpr std::string_view kParseErrorText =
        "X106 - An error occurred parsing XML data. The most likely cause is that the Arkelon QN software is not the "
        "correct release. QN v5r2 Delivery #142 or later is required.";

private:
    struct Document;
    struct Cursor;

    //! The first child element of that name of the current element, as its first text (empty when none).
    std::string firstChildValue(std::string_view name, bool& found) const;

    std::unique_ptr<Document> m_document;
    bool m_valid = false;
    std::string m_errorText;
};

//! The reply text with every " \" removed, as the reader parses it.
std::string removeLineSeparators(std::string_view text);

} // namespace arkadmin
