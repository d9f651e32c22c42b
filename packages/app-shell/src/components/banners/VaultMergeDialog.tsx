import { useTheme } from "@corvanta/ui/theme";

import type { VaultMergeChoice } from "../../stores/inbox/accountTypes";
import { useInboxStore } from "../../stores/inboxStore";
import { DialogButton } from "../DialogButton";
import { DialogCard, DialogHost } from "../DialogHost";
import { vaultMergeBody } from "./bannerRules";
import { scrimOf } from "./FirstAccountPrompt";

const resolve = (choice: VaultMergeChoice) => useInboxStore.getState().resolveVaultMerge(choice);

/** Asks how to combine this device's accounts with the vault's when both hold some. */
export function VaultMergeDialog() {
  const theme = useTheme();
  const prompt = useInboxStore((state) => state.vaultMergePrompt);
  // Closing without a choice keeps both sets: the one answer that loses no account.
  return (
    <DialogHost
      visible={prompt !== null}
      onDismiss={() => resolve("merge")}
      zIndex={1350}
      scrimColor={scrimOf(0.45)}
      aria-label="Accounts in two places"
    >
      <div style={{ width: 420 }}>
        <DialogCard maxWidth={420}>
          <h2 style={{ margin: 0, fontSize: theme.typography.sizes.title }}>Accounts in two places</h2>
          <p style={{ margin: `${theme.spacing[12]}px 0 ${theme.spacing[20]}px`, color: theme.colors.text2 }}>
            {prompt ? vaultMergeBody(prompt.localCount, prompt.remoteCount) : ""}
          </p>
          <div style={{ display: "flex", flexDirection: "column", gap: theme.spacing[8] }}>
            <DialogButton label="Merge both sets" variant="primary" onPress={() => resolve("merge")} />
            <DialogButton label="Use my vault" onPress={() => resolve("vault")} />
            <DialogButton label="Use this device" onPress={() => resolve("local")} />
          </div>
        </DialogCard>
      </div>
    </DialogHost>
  );
}
