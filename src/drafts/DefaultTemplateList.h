#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

// The default templates (HTML pages in the program folder's "templates"
// folder) as a list with a preview beside it: the picker and the draft
// wizard show it. A template's preview is the picture of the same path up to
// its last "." followed by "jpg"; without one the preview says so.
class DefaultTemplateList : public QWidget
{
    Q_OBJECT

public:
    // How the preview picture is shown: stretched to its box, or at its own
    // size with "Preview not available." hidden until a row is previewed.
    enum class Style { Picker, Wizard };

    explicit DefaultTemplateList(Style style, QWidget *parent = nullptr);

    // The picture that previews the template at `key`: nothing when the key
    // has no ".", else the path whether or not the file exists.
    static std::optional<QString> PreviewPicturePath(const QString &key);

    // Fills the list and previews its first row, selected.
    void Load();
    int count() const;
    // The selected row's key (the template's full path), or empty.
    QString SelectedKey() const;
    void ShowPreview(const QListWidgetItem *row);

    QListWidget *lvwDefaulttemplate = nullptr;
    QGroupBox *fraPreview = nullptr;
    QLabel *lblPreview = nullptr;
    QLabel *imgPreview = nullptr;

Q_SIGNALS:
    // A row was double-clicked.
    void RowDoubleClicked();

private:
    Style m_style;
};
