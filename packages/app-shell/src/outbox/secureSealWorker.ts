// The thread Secure Send messages are sealed on: the key derivation and the
// encryption of large attachments take seconds, which the window's own thread
// must not spend. Loaded from the page's own origin, it has no policy of its
// own, so it may run the WebAssembly derivation the window's policy forbids.
import { serveSealRequests, type SealPort } from "@corvanta/core/features/secureSend/sealRequests";

import { createSealWorkerPlatform } from "./sealWorkerPlatform";
import { wasmArgon2id } from "./wasmArgon2id";

serveSealRequests(self as unknown as SealPort, createSealWorkerPlatform(), { argon2id: wasmArgon2id });
