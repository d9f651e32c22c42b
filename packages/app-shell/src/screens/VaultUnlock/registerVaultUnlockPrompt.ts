import { registerShellSlot } from "../../shells/shellSlots";
import { VaultUnlockPrompt } from "./VaultUnlockPrompt";

export function registerVaultUnlockPrompt(): void {
  registerShellSlot("vaultUnlockPrompt", VaultUnlockPrompt);
}
