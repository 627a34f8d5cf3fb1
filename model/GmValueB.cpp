/*
 * Defines the abstract setting value's virtual destructor out of line.
 */
#include "model/GmValueB.h"

GmValueB::~GmValueB() = default;
