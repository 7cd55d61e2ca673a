/*
 * Tests XmlDocument's streaming mode, in which a callback receives each element once its end tag
 * is parsed and returns whether to let it go. The tests show the order of the calls and what a
 * released element takes with it. They also check that a malformed document fails with the same
 * XmlParseError as an ordinary whole-document parse, and that an exception from the callback stops
 * parsing.
 */
#include "import/xml_document.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vormelle::document_import {
namespace {

    // Renders an element's content for comparison: each child element as <name> followed by its
    // own content, with no end tags, and each other node as its text.
    std::string text_of(const xmlNode* element)
    {
        std::string text;
        for (const xmlNode* child = element->children; child != nullptr; child = child->next)
            text += is_element(child) ? "<" + std::string(local_name(child)) + ">" + text_of(child) : node_text(child);
        return text;
    }

    // Each element is handed over at its end tag, complete, its ancestors still open.
    TEST(XmlDocumentStreaming, ElementsArriveCompleteInTheOrderTheyEnd)
    {
        std::vector<std::string> seen;
        // Returning false keeps every element, so the final tree is whole. The root's parent is
        // the document node, not an element, hence "-".
        const XmlDocument document("<a>1<b>2<c>3</c>4</b><d/>5</a>", "part.xml", [&seen](xmlNode* element) {
            std::string parent = is_element(element->parent) ? std::string(local_name(element->parent)) : "-";
            seen.push_back(std::string(local_name(element)) + "[" + text_of(element) + "] in " + parent);
            return false;
        });
        EXPECT_EQ(
            seen, (std::vector<std::string> { "c[3] in b", "b[2<c>34] in a", "d[] in a", "a[1<b>2<c>34<d>5] in -" }));
        EXPECT_EQ(text_of(document.root()), "1<b>2<c>34<d>5");
    }

    // What is let go is gone, with all before it; the text that follows stays apart from the text let go before it.
    TEST(XmlDocumentStreaming, ReleasedElementsTakeEverythingBeforeThemButTheRoot)
    {
        std::vector<std::string> seen;
        const XmlDocument document(
            "<r>x<s>0<b>1</b>y<b>2</b></s>z<b>3</b>w</r>", "part.xml", [&seen](xmlNode* element) {
                if (local_name(element) == "b")
                    seen.push_back(text_of(element->parent));
                // Every element but s is let go; s itself is kept, yet it disappears once the b
                // after it is released.
                return local_name(element) != "s";
            });
        // Each b ends after what came before it was let go: the first with its text in s, the second with "y".
        EXPECT_EQ(seen, (std::vector<std::string> { "0<b>1", "y<b>2", "<s>z<b>3" }));
        // The root is never released; only "w", which came after the last release, is left in it.
        EXPECT_EQ(text_of(document.root()), "w");
    }

    TEST(XmlDocumentStreaming, FailsAsTheWholeDocumentFails)
    {
        // Each input is malformed in a different way: empty input, an unclosed or mismatched tag,
        // a second root, an undefined entity, a repeated attribute, an unknown encoding, and a
        // byte that is not valid UTF-8.
        const char* cases[] = { "", "<a>", "<a></b>", "<a><b/>", "<a/><b/>", "<a>&undefined;</a>", "<a x='1' x='2'/>",
            "<?xml version=\"1.0\" encoding=\"nope\"?><a/>", "<a>\xff</a>" };
        for (const char* bytes : cases) {
            std::string expected;
            try {
                const XmlDocument whole(bytes, "part.xml");
            } catch (const XmlParseError& error) {
                expected = error.what();
            }
            // Stops the test unless the input really fails without streaming, since the streamed
            // error is compared with that message.
            ASSERT_FALSE(expected.empty()) << bytes;
            try {
                // A callback that releases everything must neither hide nor change the error.
                const XmlDocument streamed(bytes, "part.xml", [](xmlNode*) { return true; });
                ADD_FAILURE() << "read: " << bytes;
            } catch (const XmlParseError& error) {
                EXPECT_EQ(error.what(), expected) << bytes;
            }
        }
    }

    TEST(XmlDocumentStreaming, TheReadersExceptionEndsTheParse)
    {
        int calls = 0;
        // The callback's std::runtime_error comes out as it was thrown, not as an XmlParseError.
        EXPECT_THROW(XmlDocument("<a><b/><c/><d/></a>", "part.xml",
                         [&calls](xmlNode* element) {
                             ++calls;
                             if (local_name(element) == "c")
                                 throw std::runtime_error("stop");
                             return true;
                         }),
            std::runtime_error);
        // Only b and c were handed over; d is never reached after c's exception.
        EXPECT_EQ(calls, 2);
    }

} // namespace
} // namespace vormelle::document_import
