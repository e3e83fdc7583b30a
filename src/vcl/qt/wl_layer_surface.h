// A surface of the wlr layer shell, anchored at the top left of one output and placed by its
// margins: its pictures come from a painter, into one shared-memory pool of two buffers; a new
// picture goes only once the compositor has shown the last (its frame callback) and a buffer is
// free, and it goes in one commit with its input region, its size and its place.
#pragma once

#include "vcl/qt/wl_connection.h"

#include <QImage>
#include <QRegion>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

struct wl_buffer;
struct wl_callback;
struct wl_shm_pool;
struct zwlr_layer_surface_v1;

namespace vcl::qt::wl {

class LayerSurface {
public:
    // Draws the picture into `target` (premultiplied ARGB, the surface's size) and says which part
    // takes the pointer.
    using Painter = std::function<void(QImage& target, QRegion& input)>;
    LayerSurface(Connection& connection, const Output& output, QRect place, bool topLayer, Painter painter);
    ~LayerSurface();
    LayerSurface(const LayerSurface&) = delete;
    LayerSurface& operator=(const LayerSurface&) = delete;

    wl_surface* surface() const { return surface_; }
    // The output's registry name.
    std::uint32_t outputName() const { return outputName_; }
    // Where the surface goes, its outer rectangle in screen pixels; committed before Qt's loop sleeps.
    void setPlace(QRect place);
    void setTopLayer(bool top);
    // Whether the compositor may give the surface the keyboard (when clicked).
    void setKeyboard(bool wanted) { keyboard_ = wanted; }
    // A new picture is due.
    void pictureChanged() { pictureDue_ = true; }
    // Sends what changed since the last commit, as far as the compositor is ready for it.
    void commitPending();
    // The place that the compositor's pointer events are relative to: the last committed place
    // once the compositor has handled its commit.
    QPoint eventOrigin() const { return eventOrigin_; }

    // The compositor closed the surface (its output went, or it refused it).
    std::function<void()> onClosed;

    // The listeners of the C API (wl_layer_surface.cpp).
    struct Listeners;

private:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        unsigned char* pixels = nullptr;
        bool busy = false;
    };
    bool makeBuffers(QSize size);
    void dropBuffers();
    Buffer* freeBuffer();

    Connection& connection_;
    std::uint32_t outputName_;
    QPoint outputOrigin_;
    Painter painter_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;

    // The pool: both buffers of the present size.
    wl_shm_pool* pool_ = nullptr;
    unsigned char* poolPixels_ = nullptr;
    std::size_t poolBytes_ = 0;
    QSize bufferSize_;
    std::array<Buffer, 2> buffers_{};

    QRect place_;            // wanted
    QRect committed_;        // last committed (empty before the first picture)
    QPoint eventOrigin_;
    bool topLayer_ = true, committedTop_ = true;
    bool keyboard_ = false, committedKeyboard_ = false;
    bool configured_ = false;
    bool pictureDue_ = true;
    wl_callback* frame_ = nullptr;  // the last picture's, until the compositor has shown it
    // Outlives nothing: a sync answered after the surface went finds it expired.
    std::shared_ptr<int> alive_ = std::make_shared<int>();
};

}  // namespace vcl::qt::wl
