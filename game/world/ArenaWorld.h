#pragma once

#include "world/C4Marker.h"
#include "world/C4World.h"

#include "game/world/ArenaCameras.h"

// Locator types the game looks for in a world.
enum : C4::Type
{
	kLocatorSpawn = 'spwn',
	kLocatorSpectator = 'spec',
	kLocatorBenchmark = 'bnch'
};

// The game's world: its spawn, spectator and benchmark locators, the player cameras, and the view probes of the
// characters every frame.
class ArenaWorld : public C4::World
{
	public:

		static constexpr float kEyeHeight = 1.6F;
		static constexpr float kInteractionDistance = 2.0F;
		static constexpr float kTargetDistance = 100.0F;

		explicit ArenaWorld(const char *name);
		~ArenaWorld() override;

		// The world manager's world when it is the game's; null without a world manager or such a world.
		static ArenaWorld *GetCurrent();

		C4::int32 GetSpawnLocatorCount() const { return (spawnLocatorCount); }

		// The spawn locator at an index, null outside 0..count − 1.
		C4::Marker *GetSpawnLocator(C4::int32 index) const;

		// The first benchmark locator, or null when the world has none.
		C4::Marker *GetBenchmarkLocator() const { return (benchmarkLocatorList.First()); }

		const C4::List<C4::Marker>& GetSpawnLocatorList() const { return (spawnLocatorList); }
		const C4::List<C4::Marker>& GetSpectatorLocatorList() const { return (spectatorLocatorList); }
		const C4::List<C4::Marker>& GetBenchmarkLocatorList() const { return (benchmarkLocatorList); }

		C4::SpectatorCamera *GetSpectatorCamera() { return (&spectatorCamera); }
		EyeCamera *GetEyeCamera() { return (&eyeCamera); }
		TrailingCamera *GetTrailingCamera() { return (&trailingCamera); }

		// The camera used while the local player has a character: the eye or the trailing camera.
		CharacterCamera *GetCurrentCamera() const { return (currentCamera); }

		C4::EngineResult Preprocess() override;
		void Interact() override;
		void EndRendering() override;

		// Both character cameras follow the model, and the current one becomes the world's camera.
		void SetCameraTarget(C4::Node *model);

		// The character cameras let go; the spectator camera takes over at a position with a view.
		void SetSpectatorView(const C4::Point3D& position, float azimuth, float altitude);

		// With a local character: switches between the eye and the trailing camera.
		void ToggleCamera();

		// With a local character: hides its model while the eye camera is current.
		void UpdateFirstPersonModel();

		void SetFocalLength(float focalLength);

	private:

		C4::int32 spawnLocatorCount = 0;
		C4::List<C4::Marker> spawnLocatorList;
		C4::List<C4::Marker> spectatorLocatorList;
		C4::List<C4::Marker> benchmarkLocatorList;

		C4::SpectatorCamera spectatorCamera;
		EyeCamera eyeCamera;
		TrailingCamera trailingCamera;
		CharacterCamera *currentCamera;

		void CollectLocators(C4::Zone *zone);
};
