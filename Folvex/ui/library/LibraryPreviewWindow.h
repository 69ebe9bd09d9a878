#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

// A larger look at one library panel cell, drawn from the item in memory. It floats over the
// documents without taking the keyboard from them. Main thread.
class LibraryPreviewWindow : public QWidget
{
    Q_OBJECT
public:
    explicit LibraryPreviewWindow(QWidget *parent = nullptr);

    // Shows `picture` (its device pixel ratio kept); a null picture shows nothing and answers false.
    bool showPicture(const QImage &picture);
    QImage picture() const;

private:
    QLabel *m_label;
};
