import { registerAuthLifecycleHooks } from "../../auth/authHooks";
import { useInboxStore } from "../../inboxStore";
import { wipeAllLocalAccountData } from "./wipeAllLocalAccountData";

/** The backend sign-out empties the store in its own tick, then wipes every account's local data. */
export function registerSignOutWipe(): void {
  registerAuthLifecycleHooks({
    resetInboxForSignOut: () => useInboxStore.getState().resetForSignOut(),
    wipeLocalMailData: wipeAllLocalAccountData,
  });
}
