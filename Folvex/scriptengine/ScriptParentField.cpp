#include "scriptengine/ScriptParentField.h"

#include "moc_ScriptParentField.cpp"
