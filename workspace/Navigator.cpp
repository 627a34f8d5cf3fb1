/*
 * Empty bodies: the thumbnail is only parented and ignores image changes.
 */
#include "workspace/Navigator.h"

Navigator::Navigator(QWidget *parent) : QWidget(parent) { }

void Navigator::updateImage() { }
