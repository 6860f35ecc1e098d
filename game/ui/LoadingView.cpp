/*
 * Shows the loading view until told to hide, or for a set time with running dots. The view and the
 * stream it returns share one TimedRun, so a subscriber learns of the end even after the view has
 * moved on to another run.
 */
#include "tarn/game/ui/LoadingView.h"

#include <string>

#include "tarn/engine/rx/FrameClock.h"

namespace Tarn {

void LoadingView::TimedRun::End() {
    if (ended) return;
    // The flag is set and the list emptied before anyone is called. An observer that subscribes
    // again from its callback is then answered at once instead of growing the list being walked.
    ended = true;
    auto observers = std::move(waiting);
    waiting.clear();
    for (auto& o : observers) {
        if (o.onNext) o.onNext(Engine::Unit{});
        if (o.onCompleted) o.onCompleted();
    }
}

void LoadingView::ShowLoading() {
    showing = true;
    gameObject()->SetActive(true);
}

void LoadingView::HideLoading() {
    showing = false;
    EndTimedRun();
    gameObject()->SetActive(false);
}

Engine::Observable<Engine::Unit> LoadingView::ShowLoading(float loadingTime) {
    EndTimedRun();
    auto current = std::make_shared<TimedRun>();
    run = current;
    ShowLoading();
    // Tick advances the count before drawing, so the row starts with two dots, then three, then
    // one.
    dotCount = 1;

    // Tick 0 comes at once, then one every DotInterval seconds.
    auto ticks = std::make_shared<long>(0);
    timer = Engine::Rx::Interval(DotInterval).Subscribe([this, ticks, loadingTime](long) { Tick(++*ticks, loadingTime); });
    AddDisposable(timer);
    // This comes after the timer and run are stored, because a loadingTime of 0 hides the view
    // right here and must find both to end them.
    Tick(0, loadingTime);

    return Engine::Observable<Engine::Unit>([current](Engine::Observer<Engine::Unit> o) {
        if (current->ended) {
            if (o.onNext) o.onNext(Engine::Unit{});
            if (o.onCompleted) o.onCompleted();
        } else {
            current->waiting.push_back(std::move(o));
        }
        return Engine::Disposable::Empty();
    });
}

void LoadingView::Tick(long tick, float loadingTime) {
    // The factor 2.0 is the ticks per second for a DotInterval of 0.5, so the two must change
    // together. A loadingTime of 1.2 gives 2.4: ticks 0 to 2 draw dots and tick 3, at 1.5 seconds,
    // hides the view.
    if (static_cast<double>(tick) < 2.0 * static_cast<double>(loadingTime)) {
        dotCount = dotCount % 3 + 1;
        if (auto* text = loadingAnimationText.Get()) text->SetText(std::string(static_cast<std::size_t>(dotCount), '.'));
        return;
    }
    HideLoading();
}

void LoadingView::EndTimedRun() {
    timer.Dispose();
    // The run is taken out of the member before it ends, so an observer that calls back into the
    // view finds no run to end twice.
    if (auto ending = std::move(run)) {
        run.reset();
        ending->End();
    }
}

void LoadingView::OnDestroy() {
    EndTimedRun();
}

}  // namespace Tarn
