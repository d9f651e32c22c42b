import { useEffect } from "react";

import { startSettingsPersistence } from "./settingsPersistence";

/** Mounted once at the page root: loads the settings object into the store and keeps it written. */
export function usePersistSettings({
  restoreFocusedMailbox = true,
}: { restoreFocusedMailbox?: boolean } = {}): void {
  useEffect(() => {
    void startSettingsPersistence({ restoreFocusedMailbox });
  }, [restoreFocusedMailbox]);
}
