/*
 * Tests read_html, the character reference lookup and the HTML tokenizer. read_html turns markup
 * into lines with asterisk emphasis. html_entity_value and resolve_character_references handle
 * HTML5 named and numeric references. tokenize_html reports start tags, end tags and text to an
 * HtmlTokenHandler. Most tests are tables of named input and exact expected output, while the
 * tokenizer test records its events through a handler.
 */
#include "import/document_readers.h"
#include "import/html_character_references.h"
#include "import/html_tokenizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace vormelle::document_import {
namespace {

    // One table row: name labels a failing case, html is passed to read_html, and expected is its
    // exact output.
    struct HtmlCase {
        const char* name;
        std::string html;
        std::string expected;
    };

    TEST(HtmlReader, BlockTagsBreakLinesAndEmphasisTagsMark)
    {
        // Runs of different emphasis are marked one after another, not nested. Bold "bold " then
        // bold italic "both" give **bold ** followed by ***both***, which makes five asterisks in
        // a row, and the space stays inside the bold markers.
        const HtmlCase cases[] = {
            { "paragraphs and a line break", "<p>One</p><p>Two<br>Three</p>", "One\n\nTwo\nThree" },
            { "emphasis", "<em>a</em> b", "*a* b" },
            { "i, b and strong", "<i>a</i> <b>b</b> <strong>c</strong>", "*a* **b** **c**" },
            { "nested emphasis, markers around the blanks at run edges", "x <b>bold <i>both</i></b> y",
                "x **bold *****both*** y" },
            { "whole line", "<p><i>Exit.</i></p>", "*Exit.*" },
            { "headings, list items, divisions", "<h1>T</h1><ul><li>a</li><li>b</li></ul><div>c</div>",
                "T\n\na\n\nb\n\nc" },
            { "h5 and h6 are blocks", "a<h5>b</h5><h6>c</h6>", "a\nb\n\nc" },
            // A bold name over a quoted block, as a common web edition sets speeches.
            { "bold name then blockquote", "<b>BERNARDO</b></a>\n<blockquote>\nWho's there?<br>\n</blockquote>",
                "**BERNARDO**\nWho's there?" },
            // Each cell of a table on a line of its own, never glued to its neighbour.
            { "table cells",
                "<table><tr><th>Role</th><th>Text</th></tr><tr><td>Orsino</td><td>Duke of Illyria</td></tr>"
                "</table>",
                "Role\nText\nOrsino\nDuke of Illyria" },
            { "a table is a stretch of lines", "<p>a</p><table><tr><td>b</td></tr></table><p>c</p>", "a\n\nb\n\nc" },
            { "definition lists", "<dl><dt>a</dt><dd>b</dd></dl>", "a\n\nb" },
            { "article and section", "<article>a</article><section>b</section>", "a\n\nb" },
            { "tag names in any case", "<P>a</P><EM>b</EM>", "a\n*b*" },
            { "an end tag restores whatever was saved last", "<i>a<span>b</i>c</span>d", "*abc*d" },
            { "unmatched end tags change nothing", "</i></b>x", "x" },
            { "void elements save the emphasis too", "<i>a<img src=x>b</i>c", "*abc*" },
            { "a self-closing tag is a start and an end", "<i>a<br/>b</i>", "*a*\nb" },
            { "attributes are skipped, quoted > included", "<p title=\"a > b\" class='c'>x</p>", "x" },
            { "source line breaks are white space", "<p>one\ntwo\r\n  three</p>", "one two three" },
            { "a < that starts no tag", "a < b <3", "a < b <3" },
        };
        // Each start tag saves the emphasis in force, and each end tag restores the latest save
        // whatever its name. With <i>a<span>b</i>c</span>, </i> restores the italic saved at
        // <span>, so c stays italic. A void tag such as <img> saves with no end to undo it, and
        // end tags with nothing saved change nothing.
        for (const HtmlCase& test : cases)
            EXPECT_EQ(read_html(test.html), test.expected) << test.name;
    }

    TEST(HtmlReader, EveryElementsTextIsReadButNotComments)
    {
        // Text inside title, style and script is kept, not hidden. Script and style content is raw
        // up to their own end tag in any case, so < and & stay as written. Title content resolves
        // references but keeps tags literal. Comments, doctypes and processing instructions leave
        // nothing.
        const HtmlCase cases[] = {
            { "title, style and script", "<title>T</title><style>p{}</style><script>x=1</script>", "Tp{}x=1" },
            { "script content is raw", "<script>if (a<b && c) '</p>';</script>", "if (a<b && c) '</p>';" },
            { "script ends at its own end tag in any case", "<script>a</SCRIPT >b", "ab" },
            { "style content keeps references", "<style>&amp;</style>", "&amp;" },
            { "title content resolves references", "<title>a &amp; <b>b</title>", "a & <b>b" },
            { "an unclosed script runs to the end", "<script>a<p>b", "a<p>b" },
            { "comments", "a<!-- <p>b</p> -->c", "ac" },
            { "comment with dashes", "a<!-- x -- y --->c", "ac" },
            { "empty comments", "a<!---->b<!-->c<!--->d", "abcd" },
            { "comment closed by --!>", "a<!-- x --!>b", "ab" },
            { "an unclosed comment runs to the end", "a<!-- never", "a" },
            { "doctype and processing instruction", "<!DOCTYPE html><?xml x?>a", "a" },
            { "a tag cut off by the end is dropped", "a<p class=\"x", "a" },
            { "bogus end tag", "a</ x>b</>c", "abc" },
        };
        for (const HtmlCase& test : cases)
            EXPECT_EQ(read_html(test.html), test.expected) << test.name;
    }

    TEST(HtmlReader, ResolvesCharacterReferencesOnce)
    {
        // Legacy names such as eacute, not and amp match without a semicolon, even as a prefix of
        // longer text, while other names need it. The longest known name wins, so &notin; is one
        // character and &not;in is ¬ then in. Numbers 128 to 159 take their Windows-1252 meaning
        // except where none exists (129 stays U+0081). Zero, surrogates, values past U+10FFFF and
        // overflowing digits all give U+FFFD.
        const HtmlCase cases[] = {
            { "named", "&eacute;", "é" },
            { "resolved once", "&amp;lt;", "&lt;" },
            { "legacy name without semicolon", "caf&eacute au", "café au" },
            { "legacy name as a prefix", "&notit; &ampx", "¬it; &x" },
            { "modern name needs its semicolon", "&mdash &mdash;", "&mdash —" },
            { "longest match wins", "&notin; &not;in", "∉ ¬in" },
            { "unknown name", "&bogus; & x &", "&bogus; & x &" },
            { "two code points", "&NotEqualTilde;", "≂̸" },
            { "decimal and hex", "&#233;&#xE9;&#XE9;&#x2014", "ééé—" },
            { "numeric without semicolon", "&#233x", "éx" },
            { "no digits", "&#; &#x; &#xg", "&#; &#x; &#xg" },
            { "windows-1252 range", "&#150;&#128;&#129;", "–€\u0081" },
            { "null, surrogate and out of range", "&#0;&#xD800;&#x110000;&#99999999999999999999;",
                "\uFFFD\uFFFD\uFFFD\uFFFD" },
            { "references in tags are not text", "<p title=\"&eacute;\">&eacute;</p>", "é" },
        };
        for (const HtmlCase& test : cases)
            EXPECT_EQ(read_html(test.html), test.expected) << test.name;
    }

    // Names are looked up with their trailing semicolon when written with one. Without it, only
    // legacy names are found, the empty name finds nothing, and one value can be two code points,
    // as fjlig gives fj.
    TEST(HtmlCharacterReferences, TableHoldsTheWholeHtml5List)
    {
        EXPECT_EQ(html_entity_value("amp;"), "&");
        EXPECT_EQ(html_entity_value("amp"), "&");
        EXPECT_EQ(html_entity_value("CounterClockwiseContourIntegral;"), "∳");
        EXPECT_EQ(html_entity_value("fjlig;"), "fj");
        EXPECT_EQ(html_entity_value("mdash"), std::nullopt) << "only legacy names exist without ';'";
        EXPECT_EQ(html_entity_value("zwnj;"), "\u200C");
        EXPECT_EQ(html_entity_value(""), std::nullopt);
        EXPECT_EQ(resolve_character_references("&CounterClockwiseContourIntegral;x"), "∳x");
    }

    // Records each event as a string: tags become <name> or </name>. Consecutive text calls merge
    // into one quoted entry, so the expected list does not depend on how the tokenizer splits
    // text.
    class RecordingHandler : public HtmlTokenHandler {
    public:
        void start_tag(std::string_view name) override { events.push_back("<" + std::string(name) + ">"); }
        void end_tag(std::string_view name) override { events.push_back("</" + std::string(name) + ">"); }
        void text(std::string_view text) override
        {
            // An entry starting with a quote is text, so its closing quote is removed, the new
            // text is appended, and the quote is put back.
            if (!events.empty() && events.back().front() == '"') {
                events.back().pop_back();
                events.back() += std::string(text) + "\"";
            } else {
                events.push_back("\"" + std::string(text) + "\"");
            }
        }
        std::vector<std::string> events;
    };

    TEST(HtmlTokenizer, ReportsTagsAsWritten)
    {
        RecordingHandler handler;
        // Tag names arrive lower-cased, and attributes are swallowed even with > inside quotes.
        // The self-closing <br/> is reported as a start and then an end, and the unmatched </i> is
        // still reported.
        tokenize_html("<DIV Class=x><p>a<br/>b</i></DIV><Img src='>'>", handler);
        const std::vector<std::string> expected
            = { "<div>", "<p>", "\"a\"", "<br>", "</br>", "\"b\"", "</i>", "</div>", "<img>" };
        EXPECT_EQ(handler.events, expected);
    }

} // namespace
} // namespace vormelle::document_import
