#pragma once
// What the object module and the timed actions need of other modules. The
// modules of engine/media implement these; the object module finds them by
// id (GameCore::FindModule) and reaches them only through these operations.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_events.h"
#include "engine/core/engine_module.h"
#include "engine/core/event_record.h"
#include "engine/core/image_types.h"
#include "engine/core/resource_key.h"
#include "platform/cursor.h"

// Module 1001: the registry of resource files.
class ResourceModuleBase : public EngineModule {
 public:
  // Registers a loose file under its name (or alias) + its category; the
  // zero key when the file cannot be opened.
  virtual ResourceKey AddFile(std::string_view path, std::string_view alias) = 0;
  virtual bool Exists(const ResourceKey& key) const = 0;
  // The bytes, loaded on demand; null when they cannot be had.
  virtual const uint8_t* GetData(const ResourceKey& key) = 0;
  // The entry goes, and with it the file handle of a loose file.
  virtual void Remove(const ResourceKey& key) = 0;
};

// The pps writer, installed by the media library (engine_core cannot reach
// the codec): the encoder of a stacked-frame image with a 32-byte colour
// block and a coding, and the file writer of the encoded bytes (GBK program
// path, 1 when written). Null until installed.
using PpsEncodeFunction = std::vector<uint8_t> (*)(const ImageFrame& frame, const uint8_t* colourBlock, int coding);
using PpsSaveFunction = int (*)(const uint8_t* data, size_t size, std::string_view path);
void SetPpsWriter(PpsEncodeFunction encode, PpsSaveFunction save);
PpsEncodeFunction GetPpsEncoder();
PpsSaveFunction GetPpsSaver();

// Module 1004: sounds started by name.
class MusicModuleBase : public EngineModule {
 public:
  // Plays the named sound `plays` times (0 loops); the completion record,
  // when given, is posted when it ends. Returns the channel, 0 when not
  // played.
  virtual intptr_t PlayByName(const std::string& name, int plays, const EventRecord* completion) = 0;
  // A channel is what PlayByName returned; 0 stands for the MIDI player.
  virtual void Stop(intptr_t channel) = 0;
  virtual void Resume(intptr_t channel, bool restart) = 0;
  virtual void Pause(intptr_t channel) = 0;
  // Frees the decoded sound of that name.
  virtual void UnloadByName(const std::string& path) = 0;
  virtual void StopAll() = 0;
  // While set, sounds started by name do not play.
  virtual void SetMuted(int flag) = 0;
};

// Module 1005: mouse and keyboard state, hover, focus, listener and capture,
// and the cursor it applies.
class InputModuleBase : public EngineModule {
 public:
  // Makes the cursor current (and the pointer shown); the result is 1.
  virtual int SetCursor(plat::CursorHandle cursor) = 0;
  virtual void ShowSystemCursor(int show) = 0;
  // The listener object gets a handler turning trigger into record.
  virtual void AddListenerHandler(int32_t trigger, const EventRecord& record) = 0;
  virtual void RemoveListenerHandlers(int32_t trigger) = 0;
  // Returns the previous listener; 0 removes it.
  virtual int32_t SetListener(int32_t objectId) = 0;
  // While set, only that object and its descendants can be hovered; 0 releases.
  virtual void SetCapture(int32_t objectId) = 0;
  virtual void RefreshHover() = 0;
  // The previous focus id, or 0 when unchanged.
  virtual int32_t SetFocus(int32_t objectId) = 0;
  virtual void GetInputData(InputData& out) const = 0;
};
