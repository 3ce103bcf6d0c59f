// The frame of a program's main window that keeps its size: title, system
// menu, minimise and close buttons, and no maximise button.
#pragma once

class QWidget;

void SetFixedWindowFrame(QWidget& window);
