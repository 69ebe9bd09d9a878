#pragma once

#include <cstdint>

// The class of a page object, as a value: what the application's code tests where it treats one
// class of object differently. Lists and scripts show the class's name
// (RZImprintKinds::className()). Annotations and form widgets the page wraps as stand-ins carry
// the kind of their annotation type.
enum class ImprintKind : std::uint8_t {
    picture, // a plain picture or PDF object, no subclass
    contentImage,
    textBox,
    stroke,
    scribble,
    line,
    highlight,
    note,
    link,
    freeText,
    callout,
    annotationLine,
    shape,
    polygon,
    markup,
    stamp,
    caret,
    ink,
    popup,
    fileAttachment,
    sound,
    textField,
    buttonField,
    choiceField,
    signatureField,
    // An annotation of a type without a class of its own, shown by its appearance only.
    appearanceOnly,
};
