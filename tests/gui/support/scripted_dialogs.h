/*
 * Stands in for gui::UserDialogs in tests: each call is recorded in public vectors that a test
 * reads afterwards, and its answer is taken from the front of a public queue the test fills before
 * acting. An empty queue gives the answer of a dismissed dialog: false for a question, an empty
 * name or list for a file dialog. Open and save dialogs record their title and filter joined by "
 * | " as one string, which a test compares whole.
 */
#pragma once

#include <QString>
#include <deque>
#include <vector>

#include "gui/user_dialogs.h"

namespace velmora::test {

/** Answers the window's dialogs from a script and remembers what it was shown. */
class ScriptedDialogs final : public gui::UserDialogs {
  public:
    struct Shown {
        QString text;
        QString caption;
        // Tells AskYesNo entries apart from ShowMessage ones; yesIsDefault is only meaningful when
        // this is true.
        bool question = false;
        bool yesIsDefault = false;
    };

    void ShowMessage(QWidget*, const QString& text, const QString& caption) override {
        shown.push_back({text, caption, false, false});
    }
    bool AskYesNo(QWidget*, const QString& text, const QString& caption,
                  bool yesIsDefault) override {
        shown.push_back({text, caption, true, yesIsDefault});
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QString OpenFileName(QWidget*, const QString& title, const QString& filter) override {
        openTitles.push_back(title + " | " + filter);
        if (openNames.empty()) return {};
        const QString name = openNames.front();
        openNames.pop_front();
        return name;
    }
    QStringList OpenFileNames(QWidget*, const QString& title, const QString& filter) override {
        openTitles.push_back(title + " | " + filter);
        if (openNameLists.empty()) return {};
        const QStringList names = openNameLists.front();
        openNameLists.pop_front();
        return names;
    }
    QString SaveFileName(QWidget*, const QString& title, const QString& filter,
                         const QString& fileName) override {
        saveTitles.push_back(title + " | " + filter + " | " + fileName);
        if (saveNames.empty()) return {};
        const QString name = saveNames.front();
        saveNames.pop_front();
        return name;
    }
    void OpenWithDefaultProgram(const QString& path) override { opened.push_back(path); }
    // Only counts the calls; the widget passed is not kept.
    void DrawAttention(QWidget*) override { ++attention; }

    /** Texts of the messages and questions shown so far, in order. */
    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (const auto& entry : shown) texts.push_back(entry.text);
        return texts;
    }

    std::vector<Shown> shown;
    std::deque<bool> answers;
    std::deque<QString> openNames;
    std::deque<QStringList> openNameLists;
    std::deque<QString> saveNames;
    std::vector<QString> openTitles;
    std::vector<QString> saveTitles;
    std::vector<QString> opened;
    int attention = 0;
};

}  // namespace velmora::test
