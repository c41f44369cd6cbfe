#include "app/FlowLayout.h"

#include <QHBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Three fixed boxes of 100 x 20 and one 30 high that expands from 60 wide, 10 pixels apart,
// no margins: where each lands at a width, and how high the rows are.
TEST(FlowLayout, FoldsIntoRowsAndGivesWhatARowSparesToWhatExpands)
{
    struct TCase {
        int Width, Height;
        std::vector<QRect> Places;
    };
    for (const TCase& c : {
             // All in one row, the fixed ones centred in its height; the spare 70 expands the third.
             TCase{460, 30, {{0, 5, 100, 20}, {110, 5, 100, 20}, {220, 0, 130, 30}, {360, 5, 100, 20}}},
             // Two rows; the second row's spare goes to the expanding box.
             TCase{220, 60, {{0, 0, 100, 20}, {110, 0, 100, 20}, {0, 30, 110, 30}, {120, 35, 100, 20}}},
             // Narrower than a fixed box: one a row, none below its least width.
             TCase{80, 120, {{0, 0, 100, 20}, {0, 30, 100, 20}, {0, 60, 80, 30}, {0, 100, 100, 20}}},
         }) {
        SCOPED_TRACE(c.Width);
        QWidget host;
        auto* flow = new TFlowLayout(&host);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setSpacing(10);
        std::vector<QWidget*> boxes;
        for (int i = 0; i < 4; ++i) {
            auto* box = new QWidget(&host);
            if (i == 2) {
                box->setMinimumSize(60, 30);
                box->setMaximumHeight(30);
                box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            } else {
                box->setFixedSize(100, 20);
            }
            boxes.push_back(box);
        }
        // The expanding box sits in a row layout, as the plot's groups do.
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        flow->addWidget(boxes[0]);
        flow->addWidget(boxes[1]);
        flow->AddLayout(row);
        row->addWidget(boxes[2]);
        flow->addWidget(boxes[3]);
        flow->setGeometry(QRect(0, 0, c.Width, flow->heightForWidth(c.Width)));
        for (std::size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i]->geometry(), c.Places[i]) << i;
        EXPECT_EQ(flow->heightForWidth(c.Width), c.Height);
        EXPECT_EQ(flow->minimumSize().width(), 100);
    }
}

} // namespace
