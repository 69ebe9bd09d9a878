#pragma once

#include <QObject>
#include <functional>
#include <memory>

class PageViewSeam;
class QSplitter;

// The canvas's split: the main page view, and on request a second view of the same document
// beside it (a vertical split) or below it (a horizontal one). Main thread.
class SplitController : public QObject
{
    Q_OBJECT
public:
    // Makes the second page view, showing the same document as the main one.
    using ViewFactory = std::function<std::unique_ptr<PageViewSeam>()>;
    // The second view's smallest size; the main view keeps at least kMainMinimum where it can.
    static constexpr int kChildMinimum = 150;
    static constexpr int kMainMinimum = 200;

    SplitController(QSplitter *split, PageViewSeam &mainView, ViewFactory makeChildView, QObject *parent = nullptr);
    ~SplitController() override;

    bool isShowingChildView() const { return m_child != nullptr; }
    // Side by side.
    bool isVerticalSplit() const;
    PageViewSeam *childView() const { return m_child.get(); }

    // Show the second view beside or below the main one, at the main view's page, each taking
    // half; when it shows already, only the orientation changes.
    void splitVertically();
    void splitHorizontally();
    void removeSplit();

private:
    void split(bool vertically);

    QSplitter *m_split;
    PageViewSeam &m_main;
    ViewFactory m_makeChildView;
    std::unique_ptr<PageViewSeam> m_child;
};
