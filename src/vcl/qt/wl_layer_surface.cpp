// A layer surface and its buffers (wl_layer_surface.h).
#include "vcl/qt/wl_layer_surface.h"

#include "vcl/qt/wl_protocols.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

namespace vcl::qt::wl {

struct LayerSurface::Listeners {
    static void configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t, std::uint32_t)
    {
        // The size is the program's own (set with each picture): the compositor's is only acknowledged.
        auto& s = *static_cast<LayerSurface*>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        if (s.configured_) return;
        s.configured_ = true;
        s.commitPending();
    }
    static void closed(void* data, zwlr_layer_surface_v1*)
    {
        auto& s = *static_cast<LayerSurface*>(data);
        if (s.onClosed) s.onClosed();
    }
    static constexpr zwlr_layer_surface_v1_listener layerListener = {.configure = configure, .closed = closed};

    static void frameDone(void* data, wl_callback* callback, std::uint32_t)
    {
        auto& s = *static_cast<LayerSurface*>(data);
        wl_callback_destroy(callback);
        s.frame_ = nullptr;
        s.commitPending();
    }
    static constexpr wl_callback_listener frameListener = {.done = frameDone};

    static void released(void* data, wl_buffer*)
    {
        static_cast<Buffer*>(data)->busy = false;
    }
    static constexpr wl_buffer_listener bufferListener = {.release = released};
};

LayerSurface::LayerSurface(Connection& connection, const Output& output, QRect place, bool topLayer, Painter painter)
    : connection_(connection), outputName_(output.name), outputOrigin_(output.geometry.topLeft()),
      painter_(std::move(painter)), place_(place), eventOrigin_(place.topLeft()), topLayer_(topLayer),
      committedTop_(topLayer)
{
    surface_ = wl_compositor_create_surface(connection.compositor());
    layer_ = zwlr_layer_shell_v1_get_layer_surface(
        connection.layerShell(), surface_, output.output,
        topLayer ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM, "trevasc-overlay");
    zwlr_layer_surface_v1_add_listener(layer_, &Listeners::layerListener, this);
    zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Placed from the output's corner, whatever panels reserve.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_size(layer_, std::uint32_t(place.width()), std::uint32_t(place.height()));
    const QPoint margin = place.topLeft() - outputOrigin_;
    zwlr_layer_surface_v1_set_margin(layer_, margin.y(), 0, 0, margin.x());
    // The first commit carries no picture: the compositor answers with its configure.
    wl_surface_commit(surface_);
}

LayerSurface::~LayerSurface()
{
    if (frame_) wl_callback_destroy(frame_);
    dropBuffers();
    zwlr_layer_surface_v1_destroy(layer_);
    wl_surface_destroy(surface_);
}

void LayerSurface::setPlace(QRect place) { place_ = place; }

void LayerSurface::setTopLayer(bool top) { topLayer_ = top; }

bool LayerSurface::makeBuffers(QSize size)
{
    dropBuffers();
    const int stride = size.width() * 4;
    const std::size_t bytes = std::size_t(stride) * std::size_t(size.height());
    const int fd = memfd_create("trevasc-overlay", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, off_t(2 * bytes)) < 0) {
        close(fd);
        return false;
    }
    void* pixels = mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return false;
    }
    pool_ = wl_shm_create_pool(connection_.shm(), fd, int(2 * bytes));
    close(fd);
    poolPixels_ = static_cast<unsigned char*>(pixels);
    poolBytes_ = 2 * bytes;
    bufferSize_ = size;
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
        Buffer& b = buffers_[i];
        b.pixels = poolPixels_ + i * bytes;
        b.buffer = wl_shm_pool_create_buffer(pool_, int(i * bytes), size.width(), size.height(), stride,
                                             WL_SHM_FORMAT_ARGB8888);
        b.busy = false;
        wl_buffer_add_listener(b.buffer, &Listeners::bufferListener, &b);
    }
    return true;
}

void LayerSurface::dropBuffers()
{
    // A buffer the compositor still holds may go: it keeps what it shows until the next picture.
    for (Buffer& b : buffers_) {
        if (b.buffer) wl_buffer_destroy(b.buffer);
        b = Buffer{};
    }
    if (pool_) wl_shm_pool_destroy(pool_);
    pool_ = nullptr;
    if (poolPixels_) munmap(poolPixels_, poolBytes_);
    poolPixels_ = nullptr;
    bufferSize_ = {};
}

LayerSurface::Buffer* LayerSurface::freeBuffer()
{
    for (Buffer& b : buffers_)
        if (b.buffer && !b.busy) return &b;
    return nullptr;
}

void LayerSurface::commitPending()
{
    if (!configured_ || place_.isEmpty()) return;
    const bool resized = place_.size() != committed_.size();
    const bool moved = place_.topLeft() != committed_.topLeft();
    // A picture waits for the last one to be shown; a move alone goes at once.
    const bool picture = (pictureDue_ || resized) && !frame_;
    const bool restacked = topLayer_ != committedTop_ || keyboard_ != committedKeyboard_;
    if (!picture && (resized || (!moved && !restacked))) return;
    if (picture && bufferSize_ != place_.size() && !makeBuffers(place_.size())) return;
    Buffer* buffer = picture ? freeBuffer() : nullptr;
    if (picture && !buffer) {
        // Both held: a fresh pair (the compositor lets go of the old ones in its time).
        if (!makeBuffers(place_.size())) return;
        buffer = freeBuffer();
    }
    if (moved) {
        const QPoint margin = place_.topLeft() - outputOrigin_;
        zwlr_layer_surface_v1_set_margin(layer_, margin.y(), 0, 0, margin.x());
    }
    if (topLayer_ != committedTop_ && connection_.layerShellVersion() >= 2) {
        zwlr_layer_surface_v1_set_layer(layer_, topLayer_ ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM);
        committedTop_ = topLayer_;
    }
    // WMQUIRK(sway 1.7): it gives the keyboard to the topmost surface of the upper layers that
    // may take it, at every arrangement, not at a click: the overlay asks for the keyboard only
    // while the pointer is on it, so that the control panel keeps it otherwise.
    if (keyboard_ != committedKeyboard_ && connection_.layerShellVersion() >= 4) {
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            layer_, keyboard_ ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND
                              : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        committedKeyboard_ = keyboard_;
    }
    if (buffer) {
        const QSize size = place_.size();
        QImage target(buffer->pixels, size.width(), size.height(), size.width() * 4, QImage::Format_ARGB32_Premultiplied);
        QRegion input;
        painter_(target, input);
        if (resized) zwlr_layer_surface_v1_set_size(layer_, std::uint32_t(size.width()), std::uint32_t(size.height()));
        wl_region* region = wl_compositor_create_region(connection_.compositor());
        for (const QRect& r : input) wl_region_add(region, r.x(), r.y(), r.width(), r.height());
        wl_surface_set_input_region(surface_, region);
        wl_region_destroy(region);
        wl_surface_attach(surface_, buffer->buffer, 0, 0);
        wl_surface_damage_buffer(surface_, 0, 0, size.width(), size.height());
        frame_ = wl_surface_frame(surface_);
        wl_callback_add_listener(frame_, &Listeners::frameListener, this);
        buffer->busy = true;
        pictureDue_ = false;
    }
    wl_surface_commit(surface_);
    committed_ = buffer ? place_ : QRect(place_.topLeft(), committed_.size());
    if (moved) {
        // Pointer events sent before the compositor handled this commit are relative to the old
        // place, those after it to the new one: the sync's answer comes between them.
        const QPoint origin = place_.topLeft();
        std::weak_ptr<int> alive = alive_;
        connection_.sync([this, alive, origin] {
            if (!alive.expired()) eventOrigin_ = origin;
        });
    }
}

}  // namespace vcl::qt::wl
