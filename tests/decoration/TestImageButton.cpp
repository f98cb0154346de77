// Picture buttons drawn offscreen: every draw state and its changes, the
// picture blended over what lies beneath, and a repeated set-up.
#include <QBuffer>
#include <QEnterEvent>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <functional>

#include "decoration/image_button.h"

using zu::ButtonPicture;
using zu::DrawState;

namespace {

// Png encodes a one-colour image as PNG bytes in memory. ARGB32 keeps the alpha channel, so
// kNormal's half transparency survives the encoding.
QByteArray Png(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The pair holds the scale-1 form at `size` and the scale-2 form at twice that. By default these
// are 12×12 and 24×24, both in the same colour.
ButtonPicture Solid(QColor color, QSize size = {12, 12}) { return {Png(size, color), Png(size * 2, color)}; }

const QColor kBackground(200, 0, 0);
const QColor kNormal(0, 0, 255, 128);  // half transparent: blends with the background
const QColor kHover(0, 200, 0);
const QColor kPressed(255, 255, 0);
const QColor kDisabled(128, 128, 128);

// Near allows up to 3 per channel, for rounding in blending and scaling. Alpha is not compared,
// because grabbed pixels are checked against opaque colours.
bool Near(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

// Over blends a translucent colour onto an opaque one. For kNormal over kBackground, a≈0.502,
// giving red 200×0.498≈100, green 0 and blue 255×0.502≈128, so about (100, 0, 128).
QColor Over(QColor top, QColor bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

// The colour at a logical position of a grabbed picture, at any scale.
QColor At(const QPixmap& shot, int x, int y) {
    // Logical coordinates are multiplied by the grab's pixel ratio, so at scale 2 the point (4, 4)
    // reads the pixel at (8, 8).
    const qreal scale = shot.devicePixelRatio();
    return shot.toImage().pixelColor(int(x * scale), int(y * scale));
}

// A window with a solid background and a 20×20 button whose pictures are
// 12×12, so its bottom-right corner always shows the background.
struct Fixture {
    // The window owns the button as its child, so the button is destroyed with the window.
    QWidget window;
    QPushButton* button;
    Fixture() {
        window.resize(100, 60);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, kBackground);
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        button = new QPushButton(QStringLiteral("caption"), &window);
        button->setGeometry(30, 20, 20, 20);
        window.show();
        window.activateWindow();
        // The result is kept rather than checked here, so each test can decide whether it needs an
        // active window.
        active = QTest::qWaitForWindowActive(&window);
    }
    bool active = false;
    // Picture samples (4, 4), which lies inside the 12×12 picture. Corner samples (17, 17), which
    // lies outside it on the 20×20 button. InWindow samples (34, 24): the button's origin (30, 20)
    // plus (4, 4), seen through the whole window.
    QColor Picture() const { return At(button->grab(), 4, 4); }
    QColor Corner() const { return At(button->grab(), 17, 17); }
    QColor InWindow() { return At(window.grab(), 34, 24); }
};

// Enter sends the enter event straight to the widget at local (5, 5), so hover never depends on
// where the real pointer is.
void Enter(QWidget* w) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
}

void Leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

}  // namespace

class TestImageButton : public QObject {
    Q_OBJECT
private slots:
    void statesFollowMouseKeyboardAndEnabled_data();
    void statesFollowMouseKeyboardAndEnabled();
    void pictureIsBlendedOverWhatLiesBeneath();
    void missingOrBrokenPictureFallsBackToNormal();
    void repeatedSetupReplacesPicturesOnce();
    void clickThatDisablesTheButtonShowsDisabled();
    void scaleTwoUsesTheLargePicture();
};

// Each row gives steps applied to a freshly set-up button, the state number expected, and the
// colour expected at the picture spot. The rows pair state 0 with the normal picture, 1 with
// hover, 2 with pressed and 3 with disabled.
void TestImageButton::statesFollowMouseKeyboardAndEnabled_data() {
    using Steps = std::function<void(QPushButton*)>;
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("color");
    // Only the normal colour is translucent, so its expected value is the blend over the
    // background. The other three colours are expected exactly as they are.
    const QColor normal = Over(kNormal, kBackground);
    QTest::newRow("initial") << Steps([](QPushButton*) {}) << 0 << normal;
    QTest::newRow("enter") << Steps([](QPushButton* b) { Enter(b); }) << 1 << kHover;
    QTest::newRow("enter, leave") << Steps([](QPushButton* b) { Enter(b); Leave(b); }) << 0 << normal;
    QTest::newRow("press") << Steps([](QPushButton* b) {
        Enter(b);
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    }) << 2 << kPressed;
    QTest::newRow("press, release inside") << Steps([](QPushButton* b) {
        Enter(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    }) << 1 << kHover;
    QTest::newRow("press, release outside") << Steps([](QPushButton* b) {
        Enter(b);
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
        // (60, 60) lies outside the 20×20 button, so no click happens. The state still returns to
        // hover, because no leave event has been sent.
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(60, 60));
    }) << 1 << kHover;
    QTest::newRow("press, release outside, leave") << Steps([](QPushButton* b) {
        Enter(b);
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(60, 60));
        Leave(b);
    }) << 0 << normal;
    QTest::newRow("space held") << Steps([](QPushButton* b) {
        b->setFocus();
        QTest::keyPress(b, Qt::Key_Space);
    }) << 2 << kPressed;
    QTest::newRow("space released with focus") << Steps([](QPushButton* b) {
        b->setFocus();
        // keyClick presses and releases Space. With focus kept, the button shows hover although no
        // mouse ever entered.
        QTest::keyClick(b, Qt::Key_Space);
    }) << 1 << kHover;
    QTest::newRow("focus lost after space") << Steps([](QPushButton* b) {
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
        b->clearFocus();
    }) << 0 << normal;
    QTest::newRow("disabled") << Steps([](QPushButton* b) { b->setEnabled(false); }) << 3 << kDisabled;
    QTest::newRow("disabled, mouse over") << Steps([](QPushButton* b) {
        b->setEnabled(false);
        // An enter event reaching a disabled button leaves it disabled.
        Enter(b);
    }) << 3 << kDisabled;
    QTest::newRow("enabled again") << Steps([](QPushButton* b) {
        b->setEnabled(false);
        b->setEnabled(true);
    }) << 0 << normal;
}

void TestImageButton::statesFollowMouseKeyboardAndEnabled() {
    QFETCH(std::function<void(QPushButton*)>, steps);
    QFETCH(int, state);
    QFETCH(QColor, color);
    Fixture f;
    QVERIFY(f.active);  // keyboard focus needs an active window
    zu::SetupImageButton(f.button, Solid(kNormal), Solid(kHover), Solid(kPressed), Solid(kDisabled));
    steps(f.button);
    // The property must mirror hasFocus, as 1 or 0, after every row's steps.
    QCOMPARE(f.button->property("PngControl_IsFoucs").toInt(), f.button->hasFocus() ? 1 : 0);
    QCOMPARE(static_cast<int>(zu::ImageButtonState(f.button)), state);
    // The state is also published as a property and must agree with ImageButtonState.
    QCOMPARE(f.button->property("Vireo_DrawState").toInt(), state);
    QVERIFY2(Near(f.Picture(), color), qPrintable(f.Picture().name() + " != " + color.name()));
    QVERIFY2(Near(f.InWindow(), color), qPrintable(f.InWindow().name()));
    // The corner keeps the background, which shows the picture is drawn at 12×12 and not stretched
    // over the 20×20 button.
    QVERIFY(Near(f.Corner(), kBackground));
}

void TestImageButton::pictureIsBlendedOverWhatLiesBeneath() {
    // A sibling lower in the stacking order shows through the transparent
    // part of the picture, as does the window around it.
    Fixture f;
    auto* beneath = new QWidget(&f.window);
    // The sibling covers window x 30–39, which is button x 0–9. So (4, 4) and (4, 16) lie over the
    // sibling, while (10, 4) and (15, 16) lie over the window.
    beneath->setGeometry(30, 20, 10, 20);  // the button's left half
    QPalette pal = beneath->palette();
    pal.setColor(QPalette::Window, QColor(0, 160, 160));
    beneath->setPalette(pal);
    beneath->setAutoFillBackground(true);
    beneath->show();
    f.button->raise();
    zu::SetupImageButton(f.button, Solid(kNormal));
    const QPixmap shot = f.button->grab();
    QVERIFY(Near(At(shot, 4, 4), Over(kNormal, QColor(0, 160, 160))));
    // (4, 16) is below the 12-pixel-high picture, so the sibling shows there unblended.
    QVERIFY(Near(At(shot, 4, 16), QColor(0, 160, 160)));
    QVERIFY(Near(At(shot, 15, 16), kBackground));
    QVERIFY(Near(At(shot, 10, 4), Over(kNormal, kBackground)));
}

void TestImageButton::missingOrBrokenPictureFallsBackToNormal() {
    Fixture f;
    // Hover has broken bytes, pressed is absent, and disabled is empty. Each of them must show the
    // normal picture, here coloured kHover.
    zu::SetupImageButton(f.button, Solid(kHover), ButtonPicture{"not a png", {}}, std::nullopt,
                         ButtonPicture{});
    const QColor normal = f.Picture();
    QVERIFY(Near(normal, kHover));
    Enter(f.button);
    QVERIFY(Near(f.Picture(), normal));
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(Near(f.Picture(), normal));
    // The release comes before disabling, so the press does not carry over into the disabled
    // check.
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    f.button->setEnabled(false);
    QVERIFY(Near(f.Picture(), normal));

    // No picture at all: only the background.
    Fixture bare;
    // When the normal picture itself fails to decode, the sample shows only the window background.
    zu::SetupImageButton(bare.button, ButtonPicture{"garbage", "garbage"});
    QVERIFY(Near(bare.Picture(), kBackground));
    // A broken scale-1 form makes no picture, whatever the scale-2 form, at
    // either scale.
    Fixture half;
    zu::SetupImageButton(half.button, ButtonPicture{"garbage", Png({24, 24}, kPressed)});
    QVERIFY(Near(half.Picture(), kBackground));
}

void TestImageButton::repeatedSetupReplacesPicturesOnce() {
    Fixture f;
    int clicks = 0;
    QObject::connect(f.button, &QPushButton::clicked, [&] { ++clicks; });
    zu::SetupImageButton(f.button, Solid(kNormal), Solid(kHover));
    zu::SetupImageButton(f.button, Solid(kPressed));  // a new normal picture, the hover kept
    // Two set-ups must leave a single child named PngControl.
    QCOMPARE(f.button->findChildren<QObject*>(QStringLiteral("PngControl")).size(), 1);
    QVERIFY(Near(f.Picture(), kPressed));
    Enter(f.button);
    QVERIFY(Near(f.Picture(), kHover));
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks, 1);  // the release is handed on to the button exactly once
    QCOMPARE(zu::ImageButtonState(f.button), DrawState::Hover);
    QCOMPARE(f.button->property("PngControl_Type").toInt(), 3);
    // Set-up keeps the caption text, even though the sample points show no caption.
    QCOMPARE(f.button->text(), QStringLiteral("caption"));
}

void TestImageButton::clickThatDisablesTheButtonShowsDisabled() {
    Fixture f;
    zu::SetupImageButton(f.button, Solid(kNormal), Solid(kHover), Solid(kPressed), Solid(kDisabled));
    // The button is the connection's context, so the connection ends when the button does.
    QObject::connect(f.button, &QPushButton::clicked, f.button, [&] { f.button->setEnabled(false); });
    Enter(f.button);
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(zu::ImageButtonState(f.button), DrawState::Disabled);
    QVERIFY(Near(f.Picture(), kDisabled));
    // A handler may even delete its button.
    Fixture g;
    zu::SetupImageButton(g.button, Solid(kNormal));
    QPointer<QPushButton> b = g.button;
    QObject::connect(g.button, &QPushButton::clicked, g.button, [&] { delete g.button; });
    QTest::mouseClick(g.button, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(b.isNull());
}

void TestImageButton::scaleTwoUsesTheLargePicture() {
    Fixture f;
    ButtonPicture picture{Png({12, 12}, kHover), Png({24, 24}, kPressed)};
    zu::SetupImageButton(f.button, picture);
    const QPixmap shot = f.button->grab();
    const qreal scale = f.button->devicePixelRatioF();
    QCOMPARE(shot.devicePixelRatio(), scale);
#ifdef ZU_TEST_SCALE
    // When ZU_TEST_SCALE is defined, main sets that scale before the application starts, and this
    // check expects 2.
    QCOMPARE(scale, 2.0);
#endif
    // The two forms have different colours, which shows the one chosen: kPressed from the 24×24
    // form above scale 1, kHover from the 12×12 form otherwise.
    QVERIFY(Near(At(shot, 4, 4), scale > 1 ? kPressed : kHover));
    // Drawn at its logical size either way.
    QVERIFY(Near(At(shot, 13, 13), kBackground));
}

#ifdef ZU_TEST_SCALE
int main(int argc, char** argv) {
    // Qt reads QT_SCALE_FACTOR when the application is built, so it must be set before
    // QApplication exists.
    qputenv("QT_SCALE_FACTOR", ZU_TEST_SCALE);
    QApplication app(argc, argv);
    TestImageButton test;
    return QTest::qExec(&test, argc, argv);
}
#else
// Without ZU_TEST_SCALE, QTEST_MAIN supplies the usual test main.
QTEST_MAIN(TestImageButton)
#endif
#include "TestImageButton.moc"
