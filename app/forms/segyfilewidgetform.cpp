/*
 * Builds the widgets of one file tab: a tab widget with its tabs at the bottom and four pages,
 * Summary, Text header, Binary header and Trace headers. The Trace headers page splits into a
 * searchable list of header fields on the left and, on the right, an expression bar above a table
 * and a plot that share a splitter, with the plot mode chosen below them. retranslateUi sets every
 * visible text, and setupUi calls it before wiring the expression bar and before
 * connectSlotsByName, which comes last so that the initial index choices reach no slot. Every
 * widget ends up a Qt child of the tab, so the form only keeps pointers.
 */
#include "forms/segyfilewidgetform.h"

#include "editingfinishedbyuser.h"
#include "propertiestreewidget.h"
#include "vexilwidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Builds an icon from one resource file for the Normal, Off state; the empty size leaves the size
// to the image itself.
QIcon resourceIcon(const char* path)
{
    QIcon icon;
    icon.addFile(QString::fromLatin1(path), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

// The "SEGYFileWidget" context matches the default object name given below, keeping the tab's
// strings in one translation group.
QString translate(const char* text)
{
    return QCoreApplication::translate("SEGYFileWidget", text);
}

} // namespace

void SEGYFileWidgetForm::setupUi(QWidget* form)
{
    // A name the caller already gave the tab is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("SEGYFileWidget"));
    form->resize(909, 610);
    form->setWindowIcon(resourceIcon(":/uicons/48/Color/sbp.png"));

    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(3, 3, 3, 3);

    tabWidget_2 = new QTabWidget(form);
    tabWidget_2->setObjectName(QStringLiteral("tabWidget_2"));
    // Tabs at the bottom (South) keep these page tabs apart from the main window's file tabs at
    // the top.
    tabWidget_2->setTabPosition(QTabWidget::South);
    tabWidget_2->setDocumentMode(false);

    // Summary page
    tab_6 = new QWidget();
    // The pages are created without a parent; addTab reparents each one into tabWidget_2, which
    // then owns it.
    tab_6->setObjectName(QStringLiteral("tab_6"));
    verticalLayout_7 = new QVBoxLayout(tab_6);
    verticalLayout_7->setObjectName(QStringLiteral("verticalLayout_7"));
    verticalLayout_7->setContentsMargins(0, 0, 0, 0);
    summaryTreeWidget = new PropertiesTreeWidget(tab_6);
    summaryTreeWidget->headerItem()->setText(0, QStringLiteral("1"));
    summaryTreeWidget->setObjectName(QStringLiteral("summaryTreeWidget"));
    // One size policy that lets a widget grow vertically, reused for the trace header field list
    // further down.
    QSizePolicy expandingVertically(QSizePolicy::Preferred, QSizePolicy::Expanding);
    summaryTreeWidget->setSizePolicy(expandingVertically);
    // No edit triggers: the summary tree is read-only.
    summaryTreeWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summaryTreeWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalLayout_7->addWidget(summaryTreeWidget);
    tabWidget_2->addTab(tab_6, QString());

    // Textual header page
    tab_3 = new QWidget();
    tab_3->setObjectName(QStringLiteral("tab_3"));
    gridLayout_4 = new QGridLayout(tab_3);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    gridLayout_4->setContentsMargins(0, 0, 0, 0);
    // The expanding spacer in column 2 pushes the two radio buttons to the left end of row 1.
    horizontalSpacer = new QSpacerItem(626, 17, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout_4->addItem(horizontalSpacer, 1, 2, 1, 1);
    asciiRadioButton = new QRadioButton(tab_3);
    asciiRadioButton->setObjectName(QStringLiteral("asciiRadioButton"));
    // ASCII goes in column 1 and EBCDIC in column 0, so EBCDIC is first and starts checked; both
    // share the page as parent, so Qt keeps them mutually exclusive.
    gridLayout_4->addWidget(asciiRadioButton, 1, 1, 1, 1);
    ebcdicRadioButton = new QRadioButton(tab_3);
    ebcdicRadioButton->setObjectName(QStringLiteral("ebcdicRadioButton"));
    ebcdicRadioButton->setChecked(true);
    gridLayout_4->addWidget(ebcdicRadioButton, 1, 0, 1, 1);
    // The text header tree fills row 0 across all three columns, above the encoding choice.
    textHeaderTreeWidget = new QTreeWidget(tab_3);
    textHeaderTreeWidget->headerItem()->setText(0, QStringLiteral("1"));
    textHeaderTreeWidget->setObjectName(QStringLiteral("textHeaderTreeWidget"));
    textHeaderTreeWidget->setProperty("showDropIndicator", QVariant(false));
    // No indentation and a hidden header make the tree read as a plain list of lines.
    textHeaderTreeWidget->setIndentation(0);
    textHeaderTreeWidget->setHeaderHidden(true);
    gridLayout_4->addWidget(textHeaderTreeWidget, 0, 0, 1, 3);
    tabWidget_2->addTab(tab_3, QString());

    // Binary header page
    tab_4 = new QWidget();
    tab_4->setObjectName(QStringLiteral("tab_4"));
    verticalLayout_4 = new QVBoxLayout(tab_4);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    binaryHeaderTreeWidget = new PropertiesTreeWidget(tab_4);
    binaryHeaderTreeWidget->headerItem()->setText(0, QStringLiteral("1"));
    binaryHeaderTreeWidget->setObjectName(QStringLiteral("binaryHeaderTreeWidget"));
    binaryHeaderTreeWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The binary header tree allows neither editing nor selection.
    binaryHeaderTreeWidget->setSelectionMode(QAbstractItemView::NoSelection);
    binaryHeaderTreeWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalLayout_4->addWidget(binaryHeaderTreeWidget);
    tabWidget_2->addTab(tab_4, QString());

    // Trace headers page
    tab_5 = new QWidget();
    tab_5->setObjectName(QStringLiteral("tab_5"));
    verticalLayout_6 = new QVBoxLayout(tab_5);
    verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    verticalLayout_6->setContentsMargins(0, 0, 0, 0);
    splitter_3 = new QSplitter(tab_5);
    splitter_3->setObjectName(QStringLiteral("splitter_3"));
    // A horizontal splitter: the field list on the left, the trace table and plot on the right.
    splitter_3->setOrientation(Qt::Horizontal);

    traceheaderFieldsGroupBox = new QGroupBox(splitter_3);
    traceheaderFieldsGroupBox->setObjectName(QStringLiteral("traceheaderFieldsGroupBox"));
    // 16777215 is Qt's maximum widget size, so only the width is capped, at 420 pixels.
    traceheaderFieldsGroupBox->setMaximumSize(QSize(420, 16777215));
    gridLayout_3 = new QGridLayout(traceheaderFieldsGroupBox);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setContentsMargins(0, 0, 0, 0);
    // Rows of this grid: 0 the search field, 1 the field list, both across all four columns, and 2
    // the All and None buttons, a spacer and the collapse button at the right end.
    gridLayout_3->setHorizontalSpacing(0);
    gridLayout_3->setVerticalSpacing(4);
    checkAllButton = new QToolButton(traceheaderFieldsGroupBox);
    checkAllButton->setObjectName(QStringLiteral("checkAllButton"));
    checkAllButton->setIcon(resourceIcon(":/uicons/48/Color/check_all.svg.png"));
    checkAllButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    gridLayout_3->addWidget(checkAllButton, 2, 0, 1, 1);
    horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout_3->addItem(horizontalSpacer_2, 2, 2, 1, 1);
    uncheckAllButton = new QToolButton(traceheaderFieldsGroupBox);
    uncheckAllButton->setObjectName(QStringLiteral("uncheckAllButton"));
    uncheckAllButton->setIcon(resourceIcon(":/uicons/48/Color/unchecked_checkbox.svg.png"));
    uncheckAllButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    gridLayout_3->addWidget(uncheckAllButton, 2, 1, 1, 1);
    collapseButton = new QToolButton(traceheaderFieldsGroupBox);
    collapseButton->setObjectName(QStringLiteral("collapseButton"));
    collapseButton->setIcon(resourceIcon(":/uicons/48/Color/double_left.svg.png"));
    gridLayout_3->addWidget(collapseButton, 2, 3, 1, 1);
    traceHeadersList = new QTreeWidget(traceheaderFieldsGroupBox);
    // Three columns, titled Offset, Description and ID by retranslateUi.
    traceHeadersList->setColumnCount(3);
    traceHeadersList->setObjectName(QStringLiteral("traceHeadersList"));
    traceHeadersList->setSizePolicy(expandingVertically);
    traceHeadersList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One field can be selected at a time, and the list cannot be edited in place.
    traceHeadersList->setSelectionMode(QAbstractItemView::SingleSelection);
    traceHeadersList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    traceHeadersList->setIndentation(0);
    gridLayout_3->addWidget(traceHeadersList, 1, 0, 1, 4);
    headerSearchLineEdit = new QLineEdit(traceheaderFieldsGroupBox);
    headerSearchLineEdit->setObjectName(QStringLiteral("headerSearchLineEdit"));
    gridLayout_3->addWidget(headerSearchLineEdit, 0, 0, 1, 4);
    splitter_3->addWidget(traceheaderFieldsGroupBox);

    groupBox_5 = new QGroupBox(splitter_3);
    groupBox_5->setObjectName(QStringLiteral("groupBox_5"));
    gridLayout = new QGridLayout(groupBox_5);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // Item order is relied on: index 0 None (no icon), 1 Trace data, 2 Headers, whose texts
    // retranslateUi sets by index.
    plotComboBox = new QComboBox(groupBox_5);
    plotComboBox->addItem(QString());
    plotComboBox->addItem(resourceIcon(":/uicons/48/Color/audio_wave.svg.png"), QString());
    plotComboBox->addItem(resourceIcon(":/uicons/48/Color/data_sheet.svg.png"), QString());
    plotComboBox->setObjectName(QStringLiteral("plotComboBox"));
    plotComboBox->setMaximumSize(QSize(150, 16777215));
    // Rows of this grid: 0 the expression bar, 1 the table and plot splitter, both across three
    // columns, and 2 the expand button, the "Plot mode:" label and the plot mode box.
    gridLayout->addWidget(plotComboBox, 2, 2, 1, 1);
    expandButton = new QToolButton(groupBox_5);
    expandButton->setObjectName(QStringLiteral("expandButton"));
    expandButton->setIcon(resourceIcon(":/uicons/48/Color/double_right.svg.png"));
    gridLayout->addWidget(expandButton, 2, 0, 1, 1);
    label = new QLabel(groupBox_5);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    gridLayout->addWidget(label, 2, 1, 1, 1);
    tracePlotSplitter = new QSplitter(groupBox_5);
    tracePlotSplitter->setObjectName(QStringLiteral("tracePlotSplitter"));
    tracePlotSplitter->setOrientation(Qt::Horizontal);
    // Collapsible children let the user drag the table or the plot pane shut.
    tracePlotSplitter->setChildrenCollapsible(true);
    tracesTableView = new QTableView(tracePlotSplitter);
    tracesTableView->setObjectName(QStringLiteral("tracesTableView"));
    // Cells can be edited by double-click or the platform's edit key; with sorting enabled a click
    // on a column header reorders the rows.
    tracesTableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    tracesTableView->setProperty("showDropIndicator", QVariant(false));
    tracesTableView->setAlternatingRowColors(true);
    tracesTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tracesTableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tracesTableView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tracesTableView->setSortingEnabled(true);
    tracePlotSplitter->addWidget(tracesTableView);
    plotWidget = new VexilWidget(tracePlotSplitter);
    plotWidget->setObjectName(QStringLiteral("plotWidget"));
    // The plot keeps at least 200 pixels of width while it is shown.
    plotWidget->setMinimumSize(QSize(200, 0));
    tracePlotSplitter->addWidget(plotWidget);
    gridLayout->addWidget(tracePlotSplitter, 1, 0, 1, 3);

    traceEditFrame = new QFrame(groupBox_5);
    traceEditFrame->setObjectName(QStringLiteral("traceEditFrame"));
    // The whole expression bar starts disabled, so Edit cannot be used until something enables the
    // frame.
    traceEditFrame->setEnabled(false);
    // A fixed vertical policy keeps the bar at its natural height while the splitter below takes
    // the rest.
    traceEditFrame->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
    traceEditFrame->setFrameShape(QFrame::StyledPanel);
    traceEditFrame->setFrameShadow(QFrame::Raised);
    gridLayout_2 = new QGridLayout(traceEditFrame);
    gridLayout_2->setSpacing(3);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    traceEditButton = new QToolButton(traceEditFrame);
    traceEditButton->setObjectName(QStringLiteral("traceEditButton"));
    traceEditButton->setIcon(resourceIcon(":/uicons/48/Color/formula_fx.svg.png"));
    // Checkable, so Edit stays pressed in and its toggled signal drives the field and the Apply
    // button.
    traceEditButton->setCheckable(true);
    traceEditButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    gridLayout_2->addWidget(traceEditButton, 0, 0, 1, 1);
    traceEditExpressionLineEdit = new QLineEdit(traceEditFrame);
    traceEditExpressionLineEdit->setObjectName(QStringLiteral("traceEditExpressionLineEdit"));
    // The field and Apply start disabled to match the unchecked Edit button; the connections below
    // keep all three in step.
    traceEditExpressionLineEdit->setEnabled(false);
    gridLayout_2->addWidget(traceEditExpressionLineEdit, 0, 1, 1, 1);
    traceEditApplyButton = new QToolButton(traceEditFrame);
    traceEditApplyButton->setObjectName(QStringLiteral("traceEditApplyButton"));
    traceEditApplyButton->setEnabled(false);
    traceEditApplyButton->setIcon(resourceIcon(":/uicons/48/Color/checkmark.svg.png"));
    gridLayout_2->addWidget(traceEditApplyButton, 0, 2, 1, 1);
    gridLayout->addWidget(traceEditFrame, 0, 0, 1, 3);

    splitter_3->addWidget(groupBox_5);
    verticalLayout_6->addWidget(splitter_3);
    tabWidget_2->addTab(tab_5, QString());

    verticalLayout->addWidget(tabWidget_2);

    retranslateUi(form);

    // The string-based SIGNAL/SLOT pairs are resolved at run time, so a misspelled signature only
    // fails when connecting.
    QObject::connect(traceEditButton, SIGNAL(toggled(bool)), traceEditExpressionLineEdit, SLOT(setEnabled(bool)));
    QObject::connect(traceEditButton, SIGNAL(toggled(bool)), traceEditApplyButton, SLOT(setEnabled(bool)));
    // A click emits toggled before clicked, so the field is already enabled when it asks for
    // focus; when Edit is switched off the field is disabled first and setFocus does nothing.
    QObject::connect(traceEditButton, SIGNAL(clicked()), traceEditExpressionLineEdit, SLOT(setFocus()));
    // Leaving the field applies it as Return does, but only a text the user edited there, and only
    // when the user moves on within the window.
    QObject::connect(new EditingFinishedByUser(traceEditExpressionLineEdit), &EditingFinishedByUser::editingFinished,
                     traceEditApplyButton, &QToolButton::click);

    // The Summary page shows first.
    tabWidget_2->setCurrentIndex(0);
    // Index 1 is Trace data.
    plotComboBox->setCurrentIndex(1);

    // Last, so that the initial states set above reach none of the tab's slots.
    QMetaObject::connectSlotsByName(form);
}

void SEGYFileWidgetForm::retranslateUi(QWidget* form)
{
    // The tab's window title is only the word Form.
    form->setWindowTitle(translate("Form"));
    asciiRadioButton->setText(translate("ASCII"));
    ebcdicRadioButton->setText(translate("EBCDIC"));
    // Each page tab is found through indexOf, so its text follows the page wherever it sits.
    tabWidget_2->setTabText(tabWidget_2->indexOf(tab_6), translate("Summary"));
    tabWidget_2->setTabText(tabWidget_2->indexOf(tab_3), translate("Text header"));
    tabWidget_2->setTabText(tabWidget_2->indexOf(tab_4), translate("Binary header"));
    traceheaderFieldsGroupBox->setTitle(translate("Trace header fields"));
    checkAllButton->setText(translate("All"));
    uncheckAllButton->setText(translate("None"));
    // The collapse and expand buttons have no text and show only their icons.
    collapseButton->setText(QString());
    // The header item names the three columns of the trace header field list.
    QTreeWidgetItem* listHeader = traceHeadersList->headerItem();
    listHeader->setText(0, translate("Offset"));
    listHeader->setText(1, translate("Description"));
    listHeader->setText(2, translate("ID"));
    groupBox_5->setTitle(translate("SEG-Y trace headers"));
    // Texts set by index must match the order in which setupUi added the items.
    plotComboBox->setItemText(0, translate("None"));
    plotComboBox->setItemText(1, translate("Trace data"));
    plotComboBox->setItemText(2, translate("Headers"));
    expandButton->setText(QString());
    label->setText(translate("Plot mode:"));
    traceEditButton->setText(translate("Edit"));
    traceEditApplyButton->setText(translate("Apply"));
    tabWidget_2->setTabText(tabWidget_2->indexOf(tab_5), translate("Trace headers"));
}
