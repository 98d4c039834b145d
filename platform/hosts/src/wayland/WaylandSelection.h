// A selection of a Wayland window of our own: the clipboard, through the core
// protocol's data device, with text dropped on the window; or the primary selection
// (what a middle click pastes), where the compositor has it. What the program copies
// is offered as UTF-8 text for as long as no other client takes the selection; a read
// asks the client that holds it and waits a bounded time; a text dropped on the window
// reaches the host as SDL's drop events, as on X.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/hosts/src/wayland/WaylandClient.h"
#include "platform/hosts/src/wayland/WaylandSeat.h"

class WaylandSelection {
 public:
  enum class Kind { Clipboard, Primary };
  // manager is the kind's device manager, which this takes.
  WaylandSelection(const WaylandClient& wl, wl_display* display, wl_proxy* manager,
                   WaylandSeat& seat, Kind kind);
  WaylandSelection(const WaylandSelection&) = delete;
  WaylandSelection& operator=(const WaylandSelection&) = delete;
  ~WaylandSelection();

  void Follow(wl_proxy* surface) { window_ = surface; }  // drops on it are taken
  // The selection is ours with this text; false when it could not be taken.
  bool Offer(const std::string& utf8);
  // The selection's text; none when it is empty, holds no text or its owner did not
  // answer in time.
  std::optional<std::string> Read();

 private:
  struct Offered {
    WaylandSelection* owner;
    wl_proxy* offer;
    std::vector<std::string> types;
  };
  struct Protocol;
  struct PrimaryDeviceListener;
  struct PrimaryOfferListener;
  struct PrimarySourceListener;
  static const wl_data_device_listener DataDeviceListener;
  static const wl_data_offer_listener DataOfferListener;
  static const wl_data_source_listener DataSourceListener;
  static const PrimaryDeviceListener PrimaryDevice;
  static const PrimaryOfferListener PrimaryOffer;
  static const PrimarySourceListener PrimarySource;
  static const Protocol DataDevice, PrimarySelection;

  static void NewOffer(void* data, wl_data_device*, wl_data_offer* offer);
  static void OfferType(void* data, wl_data_offer*, const char* type);
  static void Selection(void* data, wl_data_device*, wl_data_offer* offer);
  static void Enter(void* data, wl_data_device*, uint32_t serial, wl_surface* surface, wl_fixed_t,
                    wl_fixed_t, wl_data_offer* offer);
  static void Leave(void* data, wl_data_device*);
  static void Drop(void* data, wl_data_device*);
  static void Send(void* data, wl_data_source* source, const char* type, int32_t fd);
  static void Cancelled(void* data, wl_data_source* source);

  void Listen(wl_proxy* object, const void* listener, void* data = nullptr) const;
  Offered* Find(wl_data_offer* offer);
  void Forget(Offered* offered);
  std::optional<std::string> Receive(const Offered& offered);
  static const char* TextType(const Offered& offered);

  const WaylandClient& wl_;
  const Protocol& protocol_;
  wl_display* display_;
  wl_proxy* manager_;
  WaylandSeat& seat_;
  wl_proxy* device_ = nullptr;
  wl_proxy* window_ = nullptr;
  std::vector<std::unique_ptr<Offered>> offers_;  // announced and not yet let go of
  Offered* selection_ = nullptr;                  // the clipboard's, another client's
  Offered* dragged_ = nullptr;                    // over the window now
  wl_proxy* source_ = nullptr;                    // the clipboard while it is ours
  uint32_t sourceSerial_ = 0;                     // the input event it was set in
  std::string text_;                              // what source_ offers
};
