import { StyleSheet, Text, View } from "react-native-web";

/** The application while start-up runs and no account is loaded yet. */
export function App() {
  return (
    <View style={styles.screen}>
      <Text style={styles.label}>Loading…</Text>
    </View>
  );
}

const styles = StyleSheet.create({
  screen: { flex: 1, alignItems: "center", justifyContent: "center" },
  label: { fontSize: 14, color: "#6b7280" },
});
