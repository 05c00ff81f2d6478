#pragma once
// Start-up registration of every component type that templates and scenes may name.

namespace engine {
class GameObject;
}

/// Registers the engine's and the game's component types by name (once per process;
/// registering again replaces the same factories).
void RegisterGameComponents();
/// Adds the table loader, the registry and the audio controller to `object` (table tools).
void AddTableLoaderComponents(engine::GameObject& object);
