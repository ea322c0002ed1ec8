/*
 * Declares the plain holder for one file tab's widgets: setupUi creates them all on the tab and
 * fills every pointer, and retranslateUi reapplies their texts. Only pointers are held, so forward
 * declarations are enough here and the full types are included by the .cpp.
 */
#ifndef SEGYFILEWIDGETFORM_H
#define SEGYFILEWIDGETFORM_H

// The program's own widget classes are forward-declared like the Qt ones, since only pointers to
// them are held.
class PropertiesTreeWidget;
class VexilWidget;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpacerItem;
class QSplitter;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

// The widgets of one file tab. Everything it creates is a Qt child of the tab,
// so the form object itself owns nothing and the tab deletes only the form.
class SEGYFileWidgetForm
{
public:
    // Every pointer is null until this runs; it must be called once, before retranslateUi or any
    // use of a member.
    void setupUi(QWidget* form);
    // Dereferences the widgets, so it needs setupUi first; call it again to reapply the texts in
    // the current language.
    void retranslateUi(QWidget* form);

    QVBoxLayout* verticalLayout = nullptr;
    QTabWidget* tabWidget_2 = nullptr;
    QWidget* tab_6 = nullptr;
    QVBoxLayout* verticalLayout_7 = nullptr;
    // The Summary page's read-only tree.
    PropertiesTreeWidget* summaryTreeWidget = nullptr;
    QWidget* tab_3 = nullptr;
    QGridLayout* gridLayout_4 = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QRadioButton* asciiRadioButton = nullptr;
    QRadioButton* ebcdicRadioButton = nullptr;
    QTreeWidget* textHeaderTreeWidget = nullptr;
    QWidget* tab_4 = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    PropertiesTreeWidget* binaryHeaderTreeWidget = nullptr;
    QWidget* tab_5 = nullptr;
    QVBoxLayout* verticalLayout_6 = nullptr;
    QSplitter* splitter_3 = nullptr;
    QGroupBox* traceheaderFieldsGroupBox = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QToolButton* checkAllButton = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;
    QToolButton* uncheckAllButton = nullptr;
    QToolButton* collapseButton = nullptr;
    QTreeWidget* traceHeadersList = nullptr;
    QLineEdit* headerSearchLineEdit = nullptr;
    QGroupBox* groupBox_5 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QComboBox* plotComboBox = nullptr;
    QToolButton* expandButton = nullptr;
    QLabel* label = nullptr;
    QSplitter* tracePlotSplitter = nullptr;
    // The table and the plot share tracePlotSplitter.
    QTableView* tracesTableView = nullptr;
    VexilWidget* plotWidget = nullptr;
    // Starts disabled, and with it the Edit button, the expression field and Apply.
    QFrame* traceEditFrame = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QToolButton* traceEditButton = nullptr;
    QLineEdit* traceEditExpressionLineEdit = nullptr;
    QToolButton* traceEditApplyButton = nullptr;
};

#endif // SEGYFILEWIDGETFORM_H
