#pragma once

#include "model/view/tools/ToolDescriptor.h"

#include <vector>

// The page view's tools, one row each: the built-in table, in the order of the tools' actions,
// then the tools added while the program runs. A palette number no row has names no tool.
// Main thread.
class ToolRegistry
{
public:
    // The built-in tools' palette numbers.
    enum BuiltIn : int {
        edit = 1,
        selectText = 3,
        selectRect = 4,
        highlighter = 5,
        measurement = 6,
        hand = 7,
        formTextField = 10,
        formCheckBox = 11,
        formRadioButton = 12,
        formPopUpChoice = 13,
        formListChoice = 14,
        formSignature = 15,
        formSubmit = 16,
        textImprint = 20,
        note = 21,
        urlLink = 22,
        freeText = 24,
        cloud = 25,
        fileAttachment = 26,
        sound = 27,
        polygon = 98,
        scribble = 99,
        rectangleShape = 100,
        circleShape = 101,
        line = 102,
        roundedRectangleShape = 103,
        callout = 104,
        selectFine = 1001,
    };

    // The tool with the number, none when no tool has it; valid until the next add or remove.
    static const ToolDescriptor *find(int number);
    static const std::vector<ToolDescriptor> &tools();
    // Adds a tool after the others, or puts it in the place of the one with its number.
    static void add(ToolDescriptor tool);
    static void remove(int number);

private:
    static std::vector<ToolDescriptor> &table();
};
