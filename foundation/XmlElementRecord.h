// One element of a CXmlDocument: byte offsets into the document text and the
// record indexes that link the element into its tree.
#pragma once

struct XmlElementRecord
{
    int nTagStart;     // '<' of the start tag
    int nStartTagEnd;  // '>' of the start tag
    int nEndTagStart;  // '<' of the end tag; the '/' of an empty element
    int nEndTagEnd;    // '>' of the end tag; = nStartTagEnd for an empty element
    int nNextTag;      // first '<' after the element, or the text length
    int nParent;       // 0 for the root
    int nFirstChild;   // 0 = none
    int nNextSibling;  // 0 = none
};
