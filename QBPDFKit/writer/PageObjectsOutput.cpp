#include "writer/PageObjectsOutput.h"

namespace qbpdf {

// Pages carry no application page objects of their own yet: their content is written as it is.
void writePageObjects(PageOutputContext &)
{
}

}
