# The median of array[key, 1] .. array[key, count], for the comparison scripts' tables:
# awk -f bench/median.awk -f table.awk (or -e '...').
function median(array, key, count,    i, j, t, v) {
    for (i = 1; i <= count; i++) v[i] = array[key, i]
    for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
    return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
}
